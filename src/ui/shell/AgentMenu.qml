import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// An agent's context menu: search its chat, its session and settings, make
// it the lead (unless it leads), and clear its chat after a confirmation.
PlainMenu {
    id: menu
    objectName: "agentMenu"
    required property Themed theme
    required property AppUI ui
    required property AgentRailState railState
    required property string agentId
    required property string name
    required property bool lead
    required property bool busy

    background: Rectangle {
        implicitWidth: 220
        radius: 8
        color: menu.theme.palette.panel
        border.width: 1
        border.color: menu.theme.palette.line
    }

    component Entry: PlainMenuItem {
        required property string symbol
        property bool destructive: false
        height: visible ? implicitHeight : 0
        icon.source: Symbols.source(symbol, destructive ? menu.theme.palette.danger : menu.theme.palette.ink)
        font.pixelSize: TextStyle.body
        textColor: destructive ? menu.theme.palette.danger : menu.theme.palette.ink
    }

    Entry {
        objectName: "searchItem"
        text: "Search in Chat"
        symbol: "magnifyingglass"
        onTriggered: menu.railState.searchChat(menu.agentId, menu.ui)
    }
    Entry {
        objectName: "sessionItem"
        text: "Session…"
        symbol: "circle.dashed"
        onTriggered: menu.ui.sheets.show(WindowSheets.SheetKind.Session, menu.agentId)
    }
    Entry {
        objectName: "agentSettingsItem"
        text: "Agent Settings…"
        symbol: "slider.horizontal.3"
        onTriggered: menu.ui.sheets.show(WindowSheets.SheetKind.Edit, menu.agentId)
    }
    Entry {
        objectName: "makeLeadItem"
        visible: !menu.lead
        text: "Make Lead"
        symbol: "crown"
        onTriggered: menu.railState.makeLead(menu.agentId)
    }
    MenuSeparator {}
    Entry {
        objectName: "clearChatItem"
        enabled: !menu.busy
        destructive: true
        text: "Clear Chat…"
        symbol: "trash"
        onTriggered: menu.ui.sheets.askToClear(menu.agentId, menu.name)
    }
}
