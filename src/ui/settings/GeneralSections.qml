import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The General page: which server this is, and its Workspace.
ColumnLayout {
    id: page
    objectName: "generalSections"
    required property Themed theme
    required property OstrelStore store
    property Environments environments: null
    property SettingsSheetModel navigator: null
    readonly property GeneralPageModel logic: general

    spacing: 18
    visible: general.shown

    GeneralPageModel {
        id: general
        store: page.store
        environments: page.environments
    }
    CopyConfirmation {
        services: Services
        id: copier
        label: "Copy Path"
    }

    component RowLabel: PlainText {
        font.pixelSize: TextStyle.body
        color: page.theme.palette.ink
    }
    component Footnote: PlainText {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.pixelSize: TextStyle.footnote
        color: page.theme.palette.muted
    }

    SettingsSection {
        theme: page.theme
        title: "This Ostrel"

        RowLayout {
            objectName: "runsOnRow"
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            spacing: 8
            Accessible.role: Accessible.StaticText
            Accessible.name: "Runs on, " + general.runsOn
            Accessible.description: general.runsOnExplanation
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                RowLabel {
                    text: "Runs on"
                    Accessible.ignored: true
                }
                Footnote {
                    objectName: "runsOnExplanation"
                    visible: text !== ""
                    text: general.runsOnExplanation
                    Accessible.ignored: true
                }
            }
            Text {
                objectName: "runsOnValue"
                Layout.alignment: Qt.AlignTop
                text: general.runsOn
                textFormat: Text.PlainText
                font.pixelSize: TextStyle.body
                color: page.theme.palette.muted
                Accessible.ignored: true
            }
        }
        SettingsLinkRow {
            theme: page.theme
            navigator: page.navigator
            name: "Environment"
            value: general.environmentName
            tab: 8
        }
        SettingsLinkRow {
            theme: page.theme
            navigator: page.navigator
            name: "Address"
            value: general.address
            tab: 9
            monospaced: true
        }
        SettingsLinkRow {
            objectName: "versionRow"
            theme: page.theme
            navigator: page.navigator
            name: "Version"
            value: general.version
            tab: 11
        }
    }

    SettingsSection {
        theme: page.theme
        title: "Workspace"
        footer: general.footer

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 6
            spacing: 8
            RowLabel {
                text: "Reload"
            }
            Item {
                Layout.fillWidth: true
            }
            SegmentedPicker {
                objectName: "reload"
                theme: page.theme
                name: "Reload"
                labels: ["Automatically", "When I click Reload"]
                currentIndex: general.reloadIndex
                enabled: general.reloadEnabled
                onChosen: index => general.chooseReload(index)
            }
        }
        Footnote {
            objectName: "reloadExplanation"
            text: general.reloadExplanation
        }
        SettingsSaveStatus {
            theme: page.theme
            store: page.store
            fields: ["workspaceUpdates"]
        }
        SettingsValueRow {
            theme: page.theme
            objectName: "filesRow"
            name: "Files"
            value: general.files
        }
        LockLine {
            visible: !general.here
            theme: page.theme
            text: general.lockLine
        }
        Rectangle {
            visible: general.here
            Layout.fillWidth: true
            implicitHeight: folderText.implicitHeight + 14
            radius: 6
            color: page.theme.palette.hover
            TextEdit {
                id: folderText
                objectName: "workspaceFolder"
                x: 9
                y: 7
                width: parent.width - 18
                text: general.folder
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                font.family: "monospace"
                font.pixelSize: TextStyle.callout
                color: page.theme.palette.ink
                Accessible.name: "Workspace folder"
                Accessible.description: text
            }
        }
        RowLayout {
            visible: general.here
            Layout.bottomMargin: 6
            spacing: 8
            SmallButton {
                objectName: "showInFolder"
                theme: page.theme
                text: "Show in Folder"
                enabled: !general.revealing
                onClicked: general.reveal()
            }
            SmallButton {
                objectName: "copyPath"
                theme: page.theme
                text: "Copy Path"
                onClicked: copier.press(general.folder)
            }
        }
        Notice {
            visible: general.here && general.revealFailure !== ""
            Layout.fillWidth: true
            theme: page.theme
            text: general.revealFailure
            ok: false
        }
    }
}
