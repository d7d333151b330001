import QtQuick
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The thin bar along the top of the wide layout: the toggle of the agents
// and chat at its start, the Workspace tools and the Workspace's toggle at
// its end. The toggles never hide both panes.
Item {
    id: bar
    objectName: "windowBar"
    required property Themed theme
    required property AppUI ui
    property OstrelStore store: null
    // No window buttons share the bar.
    property bool fullScreen: true
    readonly property WindowBarState barState: WindowBarState {
        store: bar.store
        ui: bar.ui
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.fullScreen ? 10 : 77
        anchors.rightMargin: 8
        spacing: 2

        IconButton {
            id: chatToggle
            objectName: "chatToggle"
            theme: bar.theme
            systemImage: "sidebar.left"
            label: bar.barState.chatLabel
            size: 28
            iconSize: 15
            onClicked: bar.barState.toggleChat()

            // An agent is waiting while the chat is hidden: an accent dot
            // ringed in the colour behind the button.
            Rectangle {
                objectName: "waitingDot"
                visible: bar.barState.waiting
                x: parent.width - width - 4 + 2
                y: 4 - 2
                width: 12
                height: 12
                radius: 6
                color: bar.theme.palette.accent
                border.width: 2
                border.color: bar.ui.layout.chatHidden ? bar.theme.palette.bg : bar.theme.palette.rail
                Accessible.ignored: true
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 12
        }
        WorkspaceTools {
            theme: bar.theme
            ui: bar.ui
            store: bar.store
            size: 28
        }
        IconButton {
            objectName: "workspaceToggle"
            theme: bar.theme
            systemImage: "sidebar.right"
            label: bar.barState.workspaceLabel
            size: 28
            iconSize: 15
            onClicked: bar.barState.toggleWorkspace()
        }
    }
}
