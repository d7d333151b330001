import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// The top bar's choice between the chat and the Workspace, read out as one
// group named "Show".
Rectangle {
    id: viewSwitch
    required property Themed theme
    required property AppUI ui
    property bool labels: true

    implicitWidth: row.implicitWidth + 6
    implicitHeight: row.implicitHeight + 6
    radius: 10
    color: theme.palette.hover
    Accessible.role: Accessible.Grouping
    Accessible.name: "Show"

    component Option: Button {
        id: option
        Accessible.onPressAction: {
            if (enabled)
                clicked();
        }
        required property int view
        required property string symbol
        readonly property bool selected: viewSwitch.ui !== null && viewSwitch.ui.layout.narrowView === view

        implicitHeight: 34
        leftPadding: viewSwitch.labels ? 11 : 12
        rightPadding: viewSwitch.labels ? 11 : 12
        topPadding: 0
        bottomPadding: 0
        Accessible.name: text
        Accessible.selectable: true
        Accessible.selected: selected
        onClicked: viewSwitch.ui.layout.showPane(view)
        FocusRing {
            theme: viewSwitch.theme
            shown: option.visualFocus
            controlRadius: 8
        }

        contentItem: Row {
            spacing: 6
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: option.symbol
                size: 13
                color: label.color
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                visible: viewSwitch.labels
                text: option.text
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.Medium
                color: option.selected ? viewSwitch.theme.palette.ink : viewSwitch.theme.palette.muted
            }
        }
        background: Rectangle {
            radius: 7
            color: option.selected ? viewSwitch.theme.palette.surface : "transparent"
            border.width: option.selected ? 1 : 0
            border.color: viewSwitch.theme.palette.line
        }
    }

    Row {
        id: row
        x: 3
        y: 3
        spacing: 2
        Option {
            objectName: "chatOption"
            view: WindowLayout.NarrowView.Chat
            symbol: "bubble.left"
            text: "Chat"
        }
        Option {
            objectName: "workspaceOption"
            view: WindowLayout.NarrowView.Workspace
            symbol: "sidebar.right"
            text: "Workspace"
        }
    }
}
