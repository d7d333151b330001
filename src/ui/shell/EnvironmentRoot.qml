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

    AppUI {
        id: appUI
    }
    // The window's sheet closes before the app quits.
    ClosesBeforeQuitting {
        close: function () {
            appUI.closeSheet();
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
        }
    }
    Component {
        id: mainView
        // The agent rail, chat and Workspace take this place; until then the
        // server's agents are listed by name.
        Rectangle {
            objectName: "mainView"
            color: root.theme.palette.bg

            ListView {
                objectName: "agentNames"
                anchors.fill: parent
                anchors.margins: 28
                spacing: 8
                model: root.screenState && root.screenState.store ? root.screenState.store.agentList : null
                delegate: Text {
                    required property string name
                    width: ListView.view.width
                    text: name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: TextStyle.body
                    color: root.theme.palette.ink
                }
            }
        }
    }
}
