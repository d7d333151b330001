import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The window's content for one selected environment. It owns the window's
// AppUI for that environment and shows the welcome screen with no environment,
// the connect screen until the store has its server's Workspace, and the main
// view after.
Item {
    id: root
    required property ScreenState screenState
    required property Themed theme
    readonly property AppUI ui: appUI
    // The app's menus for this window, and the keys they answer.
    readonly property AppMenuModel menus: appMenus

    AppUI {
        id: appUI
    }
    AppMenuModel {
        id: appMenus
        store: root.screenState ? root.screenState.store : null
        ui: appUI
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
        close: function () {
            appUI.closeSheet();
        }
    }

    // A clicked notification brings its agent's chat forward once its
    // environment is the one on screen.
    Connections {
        target: AppNotifications
        function onOpenedChanged() {
            AppNotifications.bringForward(appUI);
        }
    }
    Connections {
        target: root.screenState
        function onStoreChanged() {
            AppNotifications.bringForward(appUI);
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
                appUI.showSheet(AppUI.SheetKind.AddEnvironment);
            }
        }
    }
    Component {
        id: mainView
        MainView {
            theme: root.theme
            ui: appUI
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
        active: appUI.sheetKind !== AppUI.SheetKind.None || item !== null
        Component.onCompleted: setSource("EnvironmentSheets.qml", {
            theme: root.theme,
            ui: appUI,
            screenState: Qt.binding(() => root.screenState)
        })
    }
}
