import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The Workspace buttons: reload, the logs (or the backend with its state
// dot) and the version history. Read out as the group "Workspace".
Row {
    id: tools
    objectName: "workspaceTools"
    required property Themed theme
    required property AppUI ui
    property OstrelStore store: null
    property real size: 28
    readonly property WindowBarState barState: WindowBarState {
        store: tools.store
        ui: tools.ui
    }

    spacing: 2
    Accessible.role: Accessible.Grouping
    Accessible.name: "Workspace"

    IconButton {
        objectName: "reloadButton"
        theme: tools.theme
        systemImage: "arrow.clockwise"
        label: "Reload the workspace"
        size: tools.size
        iconSize: 15
        onClicked: tools.barState.reload()
    }
    IconButton {
        objectName: tools.barState.backendShown ? "backendButton" : "logsButton"
        theme: tools.theme
        systemImage: tools.barState.backendShown ? "server.rack" : "scroll"
        label: tools.barState.backendShown ? tools.barState.backendLabel : "Logs"
        size: tools.size
        iconSize: 15
        active: tools.ui.layout.panel === WindowLayout.Panel.Logs
        Accessible.description: tools.barState.backendShown ? "Shows the backend's logs" : ""
        onClicked: tools.barState.togglePanel(WindowLayout.Panel.Logs)

        Rectangle {
            objectName: "backendDot"
            visible: tools.barState.backendShown
            x: parent.width - width - 4
            y: parent.height - height - 4
            width: 6
            height: 6
            radius: 3
            color: tools.barState.backendDot(tools.theme.palette)
            Accessible.ignored: true
        }
    }
    IconButton {
        objectName: "historyButton"
        theme: tools.theme
        systemImage: "clock.arrow.circlepath"
        label: "Version history"
        size: tools.size
        iconSize: 15
        active: tools.ui.layout.panel === WindowLayout.Panel.History
        onClicked: tools.barState.togglePanel(WindowLayout.Panel.History)
    }
}
