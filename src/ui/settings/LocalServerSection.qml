import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The Server page's section on the server of this computer: the switch
// that runs it at login, its status, its notices, and the buttons that
// restart it, show its log and force an old one to stop.
ColumnLayout {
    id: section
    objectName: "localServerSection"
    required property Themed theme
    required property OstrelStore store
    required property LocalServerControl server
    readonly property LocalServerSectionModel logic: model
    readonly property alias stopDialog: stopConfirm

    Layout.fillWidth: true
    spacing: 6
    Component.onCompleted: model.appear()

    LocalServerSectionModel {
        id: model
        server: section.server
        store: section.store
    }

    KeptHereHeader {
        Layout.leftMargin: 4
        theme: section.theme
        title: "This computer’s server"
    }
    SettingsSection {
        theme: section.theme
        footer: model.footer

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 8
            Text {
                Layout.fillWidth: true
                text: "Run Ostrel’s server on this computer"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: TextStyle.body
                color: section.theme.palette.ink
            }
            Switch {
                id: runSwitch
                objectName: "runServerSwitch"
                // It shows the server's state: a click asks the model, which
                // changes the state or asks first, and the switch is bound
                // back to the state the click took it from.
                checked: model.switchOn
                enabled: model.switchEnabled
                Accessible.role: Accessible.CheckBox
                Accessible.name: "Run Ostrel’s server on this computer"
                Accessible.checkable: true
                Accessible.checked: checked
                Accessible.onToggleAction: press()
                Accessible.onPressAction: press()
                onClicked: press()
                function press() {
                    runSwitch.checked = Qt.binding(() => model.switchOn);
                    model.toggle();
                }
                indicator: Rectangle {
                    implicitWidth: 36
                    implicitHeight: 20
                    x: runSwitch.leftPadding
                    y: (runSwitch.height - height) / 2
                    radius: 10
                    opacity: runSwitch.enabled ? 1 : 0.5
                    color: runSwitch.checked ? section.theme.palette.accent : section.theme.palette.line
                    Rectangle {
                        x: runSwitch.checked ? parent.width - width - 2 : 2
                        y: 2
                        width: 16
                        height: 16
                        radius: 8
                        color: "white"
                    }
                }
            }
        }
        RowLayout {
            objectName: "localStatusRow"
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            spacing: 8
            Accessible.role: Accessible.StaticText
            Accessible.name: "Status, " + model.status
            Text {
                text: "Status"
                textFormat: Text.PlainText
                font.pixelSize: TextStyle.body
                color: section.theme.palette.ink
                Accessible.ignored: true
            }
            Text {
                objectName: "localStatus"
                Layout.fillWidth: true
                text: model.status
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignRight
                wrapMode: Text.Wrap
                font.pixelSize: TextStyle.body
                color: section.theme.palette.muted
                Accessible.ignored: true
            }
        }
        Notice {
            objectName: "stillStoppingNotice"
            Layout.fillWidth: true
            visible: model.stillStoppingText !== ""
            theme: section.theme
            text: model.stillStoppingText
        }
        Notice {
            objectName: "restartNotice"
            Layout.fillWidth: true
            visible: model.needsRestart
            theme: section.theme
            text: model.restartNotice
        }
        RestartServerButton {
            visible: model.needsRestart
            theme: section.theme
            server: section.server
        }
        Notice {
            objectName: "stuckNotice"
            Layout.fillWidth: true
            visible: model.showsStuck
            theme: section.theme
            text: model.stuckNotice
        }
        RowLayout {
            visible: model.showsLog || model.showsForceStop
            Layout.topMargin: 2
            Layout.bottomMargin: 4
            spacing: 8
            SmallButton {
                objectName: "showServerLog"
                visible: model.showsLog
                theme: section.theme
                text: "Show Server Log"
                onClicked: model.showLog()
            }
            ForceStopButton {
                visible: model.showsForceStop
                theme: section.theme
                server: section.server
            }
        }
        Notice {
            objectName: "localNotice"
            Layout.fillWidth: true
            Layout.bottomMargin: 4
            visible: model.notice !== ""
            theme: section.theme
            text: model.notice
        }
    }

    ConfirmDialog {
        id: stopConfirm
        objectName: "stopServerDialog"
        theme: section.theme
        shown: model.stopping
        title: "Stop Ostrel’s server on this computer?"
        message: "Agents that are working are cut off, and other devices can no longer reach Ostrel. Chats and the "
                 + "Workspace are kept. It will not start again until you turn it back on."
        action: "Stop the Server"
        onConfirmed: model.confirmStop()
        onDismissed: model.dismissStop()
    }
}
