import QtQuick
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The chat of the selected agent, or what to do without one.
Item {
    id: chatPane
    objectName: "chatPane"
    required property Themed theme
    required property AppUI ui
    property OstrelStore store: null
    // What the window knows about files of the environment on screen.
    property ScreenState screenState: null
    // Room left at the top for the window bar.
    property real topSpace: 0
    // Another pane covers this one.
    property bool covered: false
    readonly property TopBarState selection: TopBarState {
        store: chatPane.store
    }
    readonly property bool hasAgents: store !== null && store.agentList.count > 0
    // How much of the pane's bottom the chat's message box takes.
    readonly property real composerHeight: chats.chat ? chats.chat.composerHeight : 0

    PaneBackground {
        anchors.fill: parent
        theme: chatPane.theme
        store: chatPane.store
        pane: PaneStyle.Chat
    }

    // The chat of the selected agent, made afresh for every agent so that
    // nothing of one agent's pane (scroll place, window, search) carries over.
    Repeater {
        id: chats
        objectName: "chats"
        readonly property string agentId: chatPane.selection.hasAgent && chatPane.store ? chatPane.store.chats.selectedID : ""
        model: agentId !== "" ? [agentId] : []
        property ChatView chat: null
        onItemAdded: (index, item) => chat = item
        onItemRemoved: (index, item) => {
            if (chat === item)
                chat = null;
        }
        delegate: ChatView {
            required property string modelData
            width: chatPane.width
            height: chatPane.height
            topSpace: chatPane.topSpace
            theme: chatPane.theme
            ui: chatPane.ui
            store: chatPane.store
            agentId: modelData
            serverOnThisComputer: chatPane.screenState ? chatPane.screenState.serverOnThisComputer : false
            workspaceFolder: chatPane.screenState ? chatPane.screenState.workspaceFolder : ""
            environmentName: chatPane.screenState ? chatPane.screenState.activeName : ""
        }
    }

    // No agent selected.
    ColumnLayout {
        objectName: "noAgent"
        visible: !chatPane.selection.hasAgent
        anchors.centerIn: parent
        anchors.verticalCenterOffset: chatPane.topSpace / 2
        width: Math.min(368, chatPane.width - 48)
        spacing: 12

        PlainText {
            objectName: "noAgentHeading"
            Layout.fillWidth: true
            text: LayoutRules.noAgentHeading(chatPane.hasAgents)
            wrapMode: Text.Wrap
            font.pixelSize: 20
            font.weight: Font.Bold
            font.letterSpacing: -0.2
            color: chatPane.theme.palette.ink
            Accessible.role: Accessible.Heading
        }
        PlainText {
            Layout.fillWidth: true
            text: LayoutRules.noAgentText(chatPane.hasAgents)
            wrapMode: Text.Wrap
            font.pixelSize: TextStyle.body
            color: chatPane.theme.palette.muted
        }
        PrimaryButton {
            objectName: "addFirstAgentButton"
            visible: !chatPane.hasAgents
            theme: chatPane.theme
            text: "Add agent"
            onClicked: chatPane.ui.sheets.show(WindowSheets.SheetKind.Connect)
        }
    }
}
