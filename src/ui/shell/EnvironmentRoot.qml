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

    // The window's sheets; the others take their places as they arrive.
    Loader {
        objectName: "addEnvironmentSheet"
        anchors.fill: parent
        active: appUI.sheetKind === AppUI.SheetKind.AddEnvironment
        sourceComponent: Item {
            AddEnvironmentView {
                theme: root.theme
                environments: root.screenState ? root.screenState.source : null
                Component.onCompleted: open()
                onClosed: appUI.closeSheet()
            }
        }
    }
    Loader {
        objectName: "sessionSheetHost"
        anchors.fill: parent
        active: appUI.sheetKind === AppUI.SheetKind.Session && root.screenState !== null
                && root.screenState.store !== null
        sourceComponent: Item {
            SessionSheet {
                theme: root.theme
                store: root.screenState.store
                agentId: appUI.sheetAgentId
                // Takes the keys, so that Escape closes it.
                focus: true
                Component.onCompleted: open()
                onClosed: appUI.closeSheet()
            }
        }
    }
    Loader {
        objectName: "agentEditorSheetHost"
        anchors.fill: parent
        active: (appUI.sheetKind === AppUI.SheetKind.Edit || appUI.sheetKind === AppUI.SheetKind.Connect)
                && root.screenState !== null && root.screenState.store !== null
        sourceComponent: Item {
            AgentEditorSheet {
                theme: root.theme
                store: root.screenState.store
                agentId: appUI.sheetKind === AppUI.SheetKind.Edit ? appUI.sheetAgentId : ""
                focus: true
                Component.onCompleted: open()
                onClosed: appUI.closeSheet()
            }
        }
    }
    Loader {
        objectName: "usageSheetHost"
        anchors.fill: parent
        active: appUI.sheetKind === AppUI.SheetKind.Usage && root.screenState !== null
                && root.screenState.store !== null
        sourceComponent: Item {
            UsageSheet {
                theme: root.theme
                store: root.screenState.store
                focus: true
                Component.onCompleted: open()
                onClosed: appUI.closeSheet()
            }
        }
    }
    Loader {
        objectName: "settingsSheetHost"
        anchors.fill: parent
        active: appUI.sheetKind === AppUI.SheetKind.Settings && root.screenState !== null
                && root.screenState.store !== null
        sourceComponent: Item {
            SettingsSheet {
                theme: root.theme
                ui: appUI
                store: root.screenState.store
                environments: root.screenState.source
                localServer: root.screenState.localServer
                notifications: AppNotifications
                environmentId: root.screenState.selectedId
                Component.onCompleted: open()
                onClosed: appUI.closeSheet()
            }
        }
    }
}
