import QtQuick
import Ostrel.Core
import Ostrel.Ui

// One side panel of the Workspace: a header with its title and a close
// button, and the panel itself.
Rectangle {
    id: panel
    objectName: "workspacePanel"
    required property Themed theme
    required property AppUI ui
    property OstrelStore store: null
    // Room left at the top for the window bar.
    property real topSpace: 0
    // The panel shown (WindowLayout.Panel); a panel sliding out keeps its own.
    property int shownPanel: ui.layout.panel

    color: theme.palette.panel

    Item {
        id: header
        y: panel.topSpace
        width: panel.width
        height: close.height + 20

        PlainText {
            objectName: "workspacePanelTitle"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            text: WorkspaceRules.panelTitle(panel.shownPanel)
            font.pixelSize: 14
            font.bold: true
            color: panel.theme.palette.ink
            Accessible.role: Accessible.Heading
        }
        IconButton {
            id: close
            objectName: "workspacePanelClose"
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            theme: panel.theme
            systemImage: "xmark"
            label: WorkspaceRules.closePanelText
            size: 30
            iconSize: 13
            onClicked: {
                if (panel.ui.layout.panel !== WindowLayout.Panel.None)
                    panel.ui.layout.panel = WindowLayout.Panel.None;
            }
        }
    }

    Loader {
        y: header.y + header.height
        width: panel.width
        height: panel.height - y
        active: panel.shownPanel === WindowLayout.Panel.History
        sourceComponent: HistoryPanel {
            theme: panel.theme
            ui: panel.ui
            store: panel.store
        }
    }
    Loader {
        y: header.y + header.height
        width: panel.width
        height: panel.height - y
        active: panel.shownPanel === WindowLayout.Panel.Logs
        sourceComponent: LogsPanel {
            theme: panel.theme
            store: panel.store
        }
    }
}
