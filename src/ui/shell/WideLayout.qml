import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The wide window: the agent rail, the chat and the Workspace side by side,
// the rail's resizer and the divider between chat and Workspace, and the
// window bar along the top. Hiding the chat takes the rail with it.
Item {
    id: layout
    objectName: "wideLayout"
    required property Themed theme
    required property AppUI ui
    required property WindowState windowState
    property OstrelStore store: null
    property ScreenState screenState: null
    // A desktop window's title bar is its own: the content leaves room for
    // the window bar above it.
    readonly property real barHeight: 32
    // How much of the window's bottom the chat's message box takes.
    readonly property real composerHeight: chat.visible ? chat.composerHeight : 0
    readonly property int panes: LayoutRules.panes(ui.layout.chatHidden, ui.layout.workspaceHidden)
    readonly property paneWidths widths: PaneStyle.paneWidths(width, ui.layout.railWidth, ui.layout.chatWidth)
    readonly property real railWidth: panes === LayoutRules.Workspace ? 0 : widths.rail
    readonly property real chatWidth: {
        switch (panes) {
        case LayoutRules.Workspace:
            return 0;
        case LayoutRules.Chat:
            return width - railWidth;
        default:
            return widths.chat;
        }
    }

    AgentRail {
        id: rail
        z: 1
        visible: layout.panes !== LayoutRules.Workspace
        width: layout.railWidth
        height: layout.height
        topSpace: layout.barHeight
        theme: layout.theme
        ui: layout.ui
        store: layout.store
        screenState: layout.screenState

        RailResizer {
            x: parent.width - 4
            height: parent.height
            theme: layout.theme
            ui: layout.ui
            railWidth: rail.width
        }
    }
    ChatPane {
        id: chat
        x: layout.railWidth
        visible: layout.panes !== LayoutRules.Workspace
        width: layout.chatWidth
        height: layout.height
        topSpace: layout.barHeight
        theme: layout.theme
        ui: layout.ui
        store: layout.store
        screenState: layout.screenState
    }
    PaneDivider {
        id: divider
        x: chat.x + chat.width
        visible: layout.panes === LayoutRules.Both
        height: layout.height
        theme: layout.theme
        ui: layout.ui
        chatWidth: chat.width
    }
    WorkspacePane {
        readonly property real leftEdge: layout.panes === LayoutRules.Both ? divider.x + divider.width : chat.x + chat.width
        x: leftEdge
        visible: layout.panes !== LayoutRules.Chat
        shown: visible
        width: layout.width - leftEdge
        height: layout.height
        topSpace: layout.barHeight
        theme: layout.theme
        ui: layout.ui
        windowState: layout.windowState
        store: layout.store
    }

    WindowBar {
        z: 2
        width: layout.width
        height: layout.barHeight
        theme: layout.theme
        ui: layout.ui
        store: layout.store
        fullScreen: true
    }
}
