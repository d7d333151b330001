import QtQuick
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The Usage limits page: whether the server may read the user's Cursor
// usage, with what that means, and the saves of that one setting.
ColumnLayout {
    id: page
    objectName: "usageSections"
    required property Themed theme
    required property OstrelStore store
    readonly property UsagePageModel logic: usage

    spacing: 18

    UsagePageModel {
        id: usage
        store: page.store
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        SettingsSection {
            theme: page.theme
            SettingsSwitch {
                objectName: "cursorUsage"
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                theme: page.theme
                label: "Read Cursor usage (opens Cursor’s /usage screen)"
                value: usage.checked
                enabled: usage.enabled
                onSwitchedTo: on => usage.setCursorUsage(on)
            }
        }
        // The explanation is the app's own text with inline code; the older
        // server's sentence carries the server's version, so it stays plain.
        InlineText {
            objectName: "usageExplanation"
            Layout.fillWidth: true
            Layout.leftMargin: 4
            visible: usage.footerIsMarkdown
            theme: page.theme
            markdown: usage.footerIsMarkdown ? usage.footer : ""
            color: page.theme.palette.muted
            font.pixelSize: TextStyle.footnote
        }
        PlainText {
            objectName: "usageFooter"
            Layout.fillWidth: true
            Layout.leftMargin: 4
            visible: !usage.footerIsMarkdown
            text: usage.footer
            wrapMode: Text.Wrap
            font.pixelSize: TextStyle.footnote
            color: page.theme.palette.muted
        }
        SettingsSaveStatus {
            Layout.leftMargin: 4
            theme: page.theme
            store: page.store
            fields: ["cursorUsage"]
        }
    }
}
