import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The sheets of an environment's window, each made while it is open. The
// environment root loads this file when the first sheet opens.
Item {
    id: sheets
    required property Themed theme
    required property AppUI ui
    required property ScreenState screenState

    Loader {
        objectName: "addEnvironmentSheet"
        anchors.fill: parent
        active: sheets.ui.sheets.kind === WindowSheets.SheetKind.AddEnvironment
        sourceComponent: Item {
            AddEnvironmentView {
                theme: sheets.theme
                environments: sheets.screenState ? sheets.screenState.source : null
                Component.onCompleted: open()
                onClosed: sheets.ui.sheets.close()
            }
        }
    }
    Loader {
        objectName: "sessionSheetHost"
        anchors.fill: parent
        active: sheets.ui.sheets.kind === WindowSheets.SheetKind.Session && sheets.screenState !== null
                && sheets.screenState.store !== null
        sourceComponent: Item {
            SessionSheet {
                theme: sheets.theme
                store: sheets.screenState.store
                agentId: sheets.ui.sheets.agentId
                // Takes the keys, so that Escape closes it.
                focus: true
                Component.onCompleted: open()
                onClosed: sheets.ui.sheets.close()
            }
        }
    }
    Loader {
        objectName: "agentEditorSheetHost"
        anchors.fill: parent
        active: (sheets.ui.sheets.kind === WindowSheets.SheetKind.Edit || sheets.ui.sheets.kind === WindowSheets.SheetKind.Connect)
                && sheets.screenState !== null && sheets.screenState.store !== null
        sourceComponent: Item {
            AgentEditorSheet {
                theme: sheets.theme
                store: sheets.screenState.store
                agentId: sheets.ui.sheets.kind === WindowSheets.SheetKind.Edit ? sheets.ui.sheets.agentId : ""
                focus: true
                Component.onCompleted: open()
                onClosed: sheets.ui.sheets.close()
            }
        }
    }
    Loader {
        objectName: "usageSheetHost"
        anchors.fill: parent
        active: sheets.ui.sheets.kind === WindowSheets.SheetKind.Usage && sheets.screenState !== null
                && sheets.screenState.store !== null
        sourceComponent: Item {
            UsageSheet {
                theme: sheets.theme
                store: sheets.screenState.store
                focus: true
                Component.onCompleted: open()
                onClosed: sheets.ui.sheets.close()
            }
        }
    }
    Loader {
        objectName: "settingsSheetHost"
        anchors.fill: parent
        active: sheets.ui.sheets.kind === WindowSheets.SheetKind.Settings && sheets.screenState !== null
                && sheets.screenState.store !== null
        sourceComponent: Item {
            SettingsSheet {
                theme: sheets.theme
                ui: sheets.ui
                store: sheets.screenState.store
                environments: sheets.screenState.source
                localServer: sheets.screenState.localServer
                notifications: AppNotifications
                environmentId: sheets.screenState.selectedId
                Component.onCompleted: open()
                onClosed: sheets.ui.sheets.close()
            }
        }
    }
}
