import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// Every shared control, in one theme: what a person looks at to judge them.
Rectangle {
    id: panel
    required property Themed theme
    property string title

    implicitWidth: column.implicitWidth + 40
    implicitHeight: column.implicitHeight + 40
    color: theme.palette.bg

    AppUI {
        id: appUI
    }

    ColumnLayout {
        id: column
        x: 20
        y: 20
        spacing: 14

        Text {
            text: panel.title
            font.pixelSize: TextStyle.headline
            font.weight: Font.DemiBold
            color: panel.theme.palette.ink
        }
        RowLayout {
            spacing: 8
            PrimaryButton { theme: panel.theme; text: "Connect" }
            PrimaryButton { theme: panel.theme; text: "Disabled"; enabled: false }
            SmallButton { theme: panel.theme; text: "Edit" }
            SmallButton { theme: panel.theme; text: "Remove"; danger: true }
            SmallButton { theme: panel.theme; text: "Off"; enabled: false }
            ChipButton { theme: panel.theme; text: "Chip" }
            PressedButton {
                theme: panel.theme
                cornerRadius: 8
                leftPadding: 8
                rightPadding: 8
                contentItem: Text {
                    text: "Pressed style"
                    font.pixelSize: TextStyle.body
                    color: panel.theme.palette.ink
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
        RowLayout {
            spacing: 8
            IconButton { theme: panel.theme; systemImage: "sidebar.right"; label: "Plain" }
            IconButton { theme: panel.theme; systemImage: "sidebar.right"; label: "Active"; active: true }
            IconButton { theme: panel.theme; systemImage: "bubble.left"; label: "Marked"; marked: true }
            IconButton { theme: panel.theme; systemImage: "bubble.left"; label: "Disabled"; enabled: false; marked: true }
            RoundButton { theme: panel.theme; systemImage: "line.3.horizontal"; label: "Round" }
            CopyButton { theme: panel.theme; text: "copied text"; label: "Copy" }
            BrandMark { size: 28; color: panel.theme.palette.ink; gap: panel.theme.palette.bg }
            LeadMark { theme: panel.theme }
        }
        RowLayout {
            spacing: 12
            Repeater {
                model: [ControlLooks.Idle, ControlLooks.Working, ControlLooks.Asking, ControlLooks.Waiting, ControlLooks.Error, ControlLooks.Unread]
                delegate: RowLayout {
                    required property int modelData
                    spacing: 4
                    StatusDot { theme: panel.theme; dotState: modelData }
                    Text {
                        text: ControlLooks.dotLabel(modelData)
                        font.pixelSize: TextStyle.footnote
                        color: panel.theme.palette.muted
                    }
                }
            }
        }
        Notice { Layout.fillWidth: true; theme: panel.theme; ok: true; text: "Saved. The server uses the new address." }
        Notice { Layout.fillWidth: true; theme: panel.theme; ok: false; text: "Could not reach Ostrel at http://127.0.0.1:8800." }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: topBar.implicitHeight
            color: panel.theme.palette.panel
            TopBar {
                id: topBar
                width: parent.width
                theme: panel.theme
                ui: appUI
            }
        }
        RowLayout {
            spacing: 8
            Repeater {
                model: [["", 82, false], ["#3a7bd5", 82, false], ["#3a7bd5", 50, true]]
                delegate: PaneBackground {
                    required property var modelData
                    implicitWidth: 160
                    implicitHeight: 60
                    theme: panel.theme
                    pane: PaneStyle.Chat
                    settings: TestShell.paneSettings(modelData[0], modelData[1], modelData[2])
                }
            }
        }
    }
}
