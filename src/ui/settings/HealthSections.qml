pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The Apple Health page: what the server holds (from which devices, which
// kinds over which dates) and deleting all of it after a question.
ColumnLayout {
    id: page
    objectName: "healthSections"
    required property Themed theme
    required property OstrelStore store
    readonly property HealthPageModel logic: health
    readonly property alias deleteDialog: deleteDialog

    spacing: 18

    HealthPageModel {
        id: health
        store: page.store
    }

    component Footnote: PlainText {
        Layout.fillWidth: true
        Layout.topMargin: 6
        Layout.bottomMargin: 6
        wrapMode: Text.Wrap
        font.pixelSize: TextStyle.footnote
        color: page.theme.palette.muted
    }

    SettingsSection {
        theme: page.theme
        Footnote {
            text: "Apple Health data is sent from Ostrel on an iPhone or iPad: turn it on there, in Settings → Apple Health. Only the agents you allow in their settings can read it, and what an agent reads goes to its model’s provider."
        }
    }

    SettingsSection {
        objectName: "healthStatus"
        visible: !health.holdsData
        theme: page.theme
        Footnote {
            objectName: "healthStatusText"
            text: health.statusText
        }
    }

    SettingsSection {
        objectName: "healthDevices"
        visible: health.holdsData
        theme: page.theme
        title: "Sent from"
        Repeater {
            model: health.devices
            delegate: SettingsValueRow {
                required property var modelData
                required property int index
                objectName: "healthDevice" + index
                theme: page.theme
                symbol: modelData.symbol
                name: modelData.name
                value: modelData.lastSync
                footnote: true
            }
        }
    }

    SettingsSection {
        objectName: "healthKinds"
        visible: health.holdsData
        theme: page.theme
        title: "What Ostrel has"
        Repeater {
            model: health.kinds
            delegate: SettingsValueRow {
                required property var modelData
                required property int index
                objectName: "healthKind" + index
                theme: page.theme
                name: modelData.title
                value: modelData.range
                footnote: true
            }
        }
    }

    SettingsSection {
        objectName: "healthDelete"
        enabled: health.sectionEnabled
        theme: page.theme
        footer: "Deletes it on the computer Ostrel runs on. Nothing changes in the Health app."
        SmallButton {
            objectName: "deleteHealth"
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            enabled: health.deleteEnabled
            danger: true
            theme: page.theme
            text: "Delete Apple Health data"
            onClicked: health.askToDelete()
        }
        Notice {
            objectName: "healthError"
            Layout.fillWidth: true
            Layout.bottomMargin: 4
            visible: health.error !== ""
            theme: page.theme
            text: health.error
        }
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "deleteHealthDialog"
        theme: page.theme
        shown: health.confirming
        title: "Delete all Apple Health data Ostrel holds?"
        message: "Agents can no longer read it. A device that still has it turned on sends it again."
        action: "Delete Apple Health data"
        onConfirmed: health.confirmDelete()
        onDismissed: health.dismissDelete()
    }
}
