import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The narrow window: one pane at a time under the top bar, the chat or the
// Workspace sliding in over it from the right, and the agent rail as a
// drawer from the left over a dimmed backdrop. The drawer closes on a tap on
// the backdrop, on Escape, or when swiped far enough to the left.
Item {
    id: layout
    objectName: "narrowLayout"
    required property Themed theme
    required property AppUI ui
    required property WindowState windowState
    property OstrelStore store: null
    property ScreenState screenState: null

    readonly property bool workspaceShown: ui.layout.narrowView === WindowLayout.NarrowView.Workspace
    // The Workspace pane is built when first shown and then kept.
    property bool workspaceOpened: false
    readonly property real drawerWidth: LayoutRules.drawerWidth(width)
    // While the drawer is dragged: how much of it shows.
    property bool dragging: false
    // How much of the window's bottom the chat's message box takes.
    readonly property real composerHeight: workspaceShown ? 0 : narrowChat.composerHeight
    property real revealed: 0
    readonly property bool animated: !theme.reduceMotion

    onWorkspaceShownChanged: if (workspaceShown)
        workspaceOpened = true
    Component.onCompleted: if (workspaceShown)
        workspaceOpened = true

    component Slide: NumberAnimation {
        duration: 260
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0.32, 0.72, 0, 1, 1, 1]
    }

    PaneBackground {
        anchors.fill: parent
        theme: layout.theme
        store: layout.store
        pane: PaneStyle.Chat
    }

    TopBar {
        id: topBar
        width: layout.width
        theme: layout.theme
        ui: layout.ui
        store: layout.store
    }
    Rectangle {
        id: rule
        y: topBar.height
        width: layout.width
        height: 1
        color: layout.theme.palette.line
    }
    Item {
        id: panes
        y: rule.y + 1
        width: layout.width
        height: layout.height - y
        clip: true
        // How far the Workspace has slid in.
        property real shown: layout.workspaceShown ? width : 0
        Behavior on shown {
            enabled: layout.animated
            Slide {}
        }

        ChatPane {
            id: narrowChat
            objectName: "narrowChat"
            x: -0.3 * panes.shown
            width: panes.width
            height: panes.height
            theme: layout.theme
            ui: layout.ui
            store: layout.store
            screenState: layout.screenState
            covered: panes.shown >= panes.width
            enabled: !layout.workspaceShown
            Accessible.ignored: layout.workspaceShown
        }
        Loader {
            active: layout.workspaceOpened
            x: panes.width - panes.shown
            width: panes.width
            height: panes.height
            enabled: layout.workspaceShown
            Accessible.ignored: !layout.workspaceShown
            // Made from its file, so a window that never shows the
            // Workspace never loads it.
            Component.onCompleted: setSource("../workspace/WorkspacePane.qml", {
                theme: layout.theme,
                ui: layout.ui,
                windowState: layout.windowState,
                store: Qt.binding(() => layout.store),
                shown: Qt.binding(() => panes.shown > 0)
            })
        }
    }

    // The drawer.
    Item {
        id: drawerLayer
        anchors.fill: parent
        readonly property real offset: LayoutRules.drawerOffset(layout.drawerWidth, layout.ui.layout.railOpen, layout.dragging,
                                                                layout.revealed)
        readonly property real progress: LayoutRules.drawerProgress(layout.drawerWidth, layout.ui.layout.railOpen,
                                                                    layout.dragging, layout.revealed)

        Rectangle {
            objectName: "drawerBackdrop"
            anchors.fill: parent
            color: Qt.rgba(15 / 255, 20 / 255, 15 / 255, 1)
            opacity: 0.45 * drawerLayer.progress
            visible: opacity > 0
            Accessible.ignored: true
            Behavior on opacity {
                enabled: layout.animated && !layout.dragging
                Slide {}
            }
            TapHandler {
                enabled: layout.ui.layout.railOpen
                onTapped: layout.ui.layout.railOpen = false
            }
        }
        AgentRail {
            id: drawer
            objectName: "drawerRail"
            drawer: true
            x: drawerLayer.offset
            width: layout.drawerWidth
            height: parent.height
            theme: layout.theme
            ui: layout.ui
            store: layout.store
            screenState: layout.screenState
            enabled: layout.ui.layout.railOpen
            visible: x > -width - 40
            Accessible.ignored: !layout.ui.layout.railOpen
            Behavior on x {
                enabled: layout.animated && !layout.dragging
                Slide {}
            }

            DragHandler {
                target: null
                dragThreshold: 12
                onTranslationChanged: {
                    if (!layout.dragging) {
                        if (!LayoutRules.drawerDragStarts(translation.x, translation.y))
                            return;
                        layout.dragging = true;
                    }
                    layout.revealed = LayoutRules.drawerRevealed(layout.drawerWidth, translation.x);
                }
                onActiveChanged: {
                    if (active || !layout.dragging)
                        return;
                    layout.ui.layout.railOpen = LayoutRules.drawerStaysOpen(layout.drawerWidth, translation.x,
                                                                     centroid.velocity.x);
                    layout.dragging = false;
                }
            }
        }
    }

    Shortcut {
        sequence: StandardKey.Cancel
        enabled: layout.ui.layout.railOpen
        onActivated: layout.ui.layout.railOpen = false
    }
}
