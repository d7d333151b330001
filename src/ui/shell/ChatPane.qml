import QtQuick
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The chat of the selected agent, or what to do without one. The chat view
// itself takes the placeholder's place when it arrives; the placeholder
// follows the selection as the chat will.
Item {
    id: chatPane
    objectName: "chatPane"
    required property Themed theme
    required property AppUI ui
    property OstrelStore store: null
    // Room left at the top for the window bar.
    property real topSpace: 0
    // Another pane covers this one.
    property bool covered: false
    readonly property TopBarState selection: TopBarState {
        store: chatPane.store
    }
    readonly property bool hasAgents: store !== null && store.agentList.count > 0

    PaneBackground {
        anchors.fill: parent
        theme: chatPane.theme
        store: chatPane.store
        pane: PaneStyle.Chat
    }

    Item {
        id: placeholder
        objectName: "chatPlaceholder"
        readonly property string agentId: chatPane.selection.hasAgent && chatPane.store ? chatPane.store.selectedID : ""
        anchors.fill: parent
        anchors.topMargin: chatPane.topSpace
        visible: chatPane.selection.hasAgent
        Accessible.role: Accessible.Pane
        Accessible.name: chatPane.selection.agentName

        Text {
            objectName: "chatAgentName"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 48)
            text: chatPane.selection.agentName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: TextStyle.title3
            font.weight: Font.DemiBold
            color: chatPane.theme.palette.faint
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

        Text {
            textFormat: Text.PlainText
            objectName: "noAgentHeading"
            Layout.fillWidth: true
            text: LayoutRules.noAgentHeading(chatPane.hasAgents)
            wrapMode: Text.Wrap
            font.pixelSize: 20
            font.weight: Font.Bold
            font.letterSpacing: -0.2
            color: chatPane.theme.palette.ink
        }
        Text {
            textFormat: Text.PlainText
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
            onClicked: chatPane.ui.showSheet(AppUI.SheetKind.Connect)
        }
    }
}
