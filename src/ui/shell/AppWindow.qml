import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// The app's window: the root view over the app's environments, drawn in the
// theme's colours and font.
ApplicationWindow {
    id: window
    required property SystemAppearance systemAppearance
    readonly property ScreenState screenState: ScreenState {
        source: Environments
    }
    readonly property RootView rootView: content.item as RootView
    readonly property Themed theme: window.rootView ? window.rootView.theme : fallbackTheme

    Themed {
        id: fallbackTheme
    }
    // The window comes back at the size and place it had last.
    WindowFrame {
        services: Services
        window: window
    }

    width: 1360
    height: 860
    minimumWidth: 480
    minimumHeight: 400
    visible: true
    title: "Ostrel"
    color: window.theme.palette.bg
    font.family: window.theme.fontFamily !== "" ? window.theme.fontFamily : Qt.application.font.family

    // Controls that draw from the window's palette follow the theme as well.
    palette.window: window.theme.palette.bg
    palette.windowText: window.theme.palette.ink
    palette.base: window.theme.palette.surface
    palette.alternateBase: window.theme.palette.panel
    palette.text: window.theme.palette.ink
    palette.button: window.theme.palette.surface
    palette.buttonText: window.theme.palette.ink
    palette.highlight: window.theme.palette.accent
    palette.highlightedText: window.theme.palette.accentInk
    palette.placeholderText: window.theme.palette.faint
    palette.mid: window.theme.palette.line
    palette.midlight: window.theme.palette.hover
    palette.dark: window.theme.palette.muted
    palette.light: window.theme.palette.panel
    // Tooltips follow the look, light or dark, as the desktop's do.
    palette.toolTipBase: window.theme.palette.panel
    palette.toolTipText: window.theme.palette.ink

    menuBar: AppMenuBar {
        menuModel: window.rootView && window.rootView.environmentRoot ? window.rootView.environmentRoot.menus : null
    }

    // Every window starts the stores that do not run yet.
    Component.onCompleted: Environments.start()

    // The web engine takes a while to start. Where the window is to show a
    // Workspace, it starts once the first frame is out, while the server
    // answers; the page's web view is made when the page is shown.
    Connections {
        id: firstFrame
        target: window
        function onAfterAnimating() {
            firstFrame.enabled = false;
            engineStart.start();
        }
    }
    Timer {
        id: engineStart
        interval: 0
        onTriggered: {
            const root = window.rootView ? window.rootView.environmentRoot : null;
            if (root === null || window.screenState.store === null || WorkspaceRules.fixtureLaunch)
                return;
            const shown = LayoutRules.isWide(window.width) ? !root.ui.layout.workspaceHidden
                                                           : root.ui.layout.narrowView === WindowLayout.NarrowView.Workspace;
            const canvas = root.windowState.canvas;
            if (shown && canvas !== null && !canvas.webEngineRefused)
                Qt.createComponent("../workspace/WebEngineStart.qml").createObject(window);
        }
    }

    // Made once the window has its state; its bindings read the state at once.
    Loader {
        id: content
        anchors.fill: parent
        active: window.screenState !== null
        sourceComponent: RootView {
            screenState: window.screenState
            systemAppearance: window.systemAppearance
        }
    }
}
