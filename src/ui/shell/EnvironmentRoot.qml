import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The window's content for one selected environment. It owns the window's
// state for that environment (its AppUI and Workspace canvas) and shows the welcome screen with no environment,
// the connect screen until the store has its server's Workspace, and the main
// view after.
Item {
    id: root
    required property ScreenState screenState
    required property Themed theme
    readonly property WindowState windowState: environmentWindow
    readonly property AppUI ui: environmentWindow.ui
    // The app's menus for this window, and the keys they answer.
    readonly property AppMenuModel menus: appMenus

    WindowState {
        id: environmentWindow
        services: Services
    }
    AppMenuModel {
        id: appMenus
        store: root.screenState ? root.screenState.store : null
        ui: root.ui
        environments: root.screenState ? root.screenState.source : null
        canCheckForUpdates: AppUpdater.canCheckForUpdates
        recordingShortcut: root.screenState && root.screenState.store ? root.screenState.store.recordingShortcut : false
        onQuitRequested: AppQuit.quit()
        onCheckForUpdatesRequested: AppUpdater.checkNow()
    }
    CommandKeys {
        menus: appMenus
    }
    // The window's sheet closes before the app quits.
    ClosesBeforeQuitting {
        services: Services
        close: function () {
            root.ui.sheets.close();
        }
    }

    // A clicked notification brings its agent's chat forward once its
    // environment is the one on screen.
    Connections {
        target: AppNotifications
        function onOpenedChanged() {
            AppNotifications.bringForward(root.ui);
        }
    }
    Connections {
        target: root.screenState
        function onStoreChanged() {
            AppNotifications.bringForward(root.ui);
        }
    }

    Loader {
        id: screenLoader
        anchors.fill: parent
        active: root.screenState !== null
        sourceComponent: {
            switch (root.screenState ? root.screenState.screen : ScreenState.Welcome) {
            case ScreenState.Welcome:
                return welcome;
            case ScreenState.Connect:
                return connect;
            default:
                return mainView;
            }
        }
    }

    Component {
        id: welcome
        WelcomeView {
            screenState: root.screenState
            theme: root.theme
        }
    }
    Component {
        id: connect
        ConnectView {
            screenState: root.screenState
            theme: root.theme
            onAddingChanged: {
                if (!adding)
                    return;
                adding = false;
                root.ui.sheets.show(WindowSheets.SheetKind.AddEnvironment);
            }
        }
    }
    Component {
        id: mainView
        MainView {
            theme: root.theme
            ui: root.ui
            windowState: root.windowState
            screenState: root.screenState
        }
    }

    // Over the window's top while an update check the user asked for runs.
    UpdateProgressBanner {
        theme: root.theme
        shown: AppUpdater.progressShown
        text: AppUpdater.progressText
        fraction: AppUpdater.progressFraction
        failed: AppUpdater.progressFailed
        versions: AppUpdater.progressVersions
        onDismissed: AppUpdater.dismissProgress()
    }

    // Over the window's lower edge, about the server on this computer.
    ServerBanner {
        theme: root.theme
        server: root.screenState ? root.screenState.localServer : null
        store: root.screenState ? root.screenState.store : null
    }

    // The window's sheets, made from their own file when the first one opens,
    // so that none of them loads with the window.
    Loader {
        objectName: "sheetsLoader"
        anchors.fill: parent
        active: root.ui.sheets.kind !== WindowSheets.SheetKind.None || item !== null
        Component.onCompleted: setSource("EnvironmentSheets.qml", {
            theme: root.theme,
            ui: root.ui,
            screenState: Qt.binding(() => root.screenState)
        })
    }
}
