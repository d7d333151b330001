import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// The small menu a click on a file link shows, at the pointer: a header with
// the path, open and reveal (or why not), and "Copy Path". Its items come
// from the FileLinkHost; choosing one goes back to it.
PlainMenu {
    id: menu
    objectName: "fileLinkMenu"
    required property Themed theme
    required property FileLinkHost host
    readonly property var colors: theme.palette

    title: "File"
    // The host's menu goes after the item's own handling is over: an entry
    // must not take its own delegate away while it is being triggered.
    onClosed: {
        const owner = host;
        Qt.callLater(() => {
            if (owner)
                owner.dismissMenu();
        });
    }

    background: Rectangle {
        implicitWidth: 220
        color: menu.colors.panel
        border.color: menu.colors.line
        radius: 6
    }

    Connections {
        target: menu.host
        function onMenuChanged() {
            if (menu.host && menu.host.menu.length > 0)
                menu.popup()
            else
                menu.close()
        }
    }

    Instantiator {
        model: menu.host ? menu.host.menu : []
        delegate: PlainMenuItem {
            id: entry
            // The menu goes before its entries when the chat closes.
            readonly property var colors: menu ? menu.colors : null
            required property var modelData
            required property int index
            text: modelData.type === "separator" ? "" : modelData.title
            enabled: modelData.enabled
            height: modelData.type === "separator" ? 9 : implicitHeight
            Accessible.role: modelData.type === "header" ? Accessible.StaticText : Accessible.MenuItem
            Accessible.name: modelData.title
            contentItem: Item {
                // Not the row's width: the label is narrowed to the room the menu has.
                implicitWidth: (icon.visible ? icon.width + row.spacing : 0) + label.implicitWidth
                implicitHeight: entry.modelData.type === "separator" ? 1 : row.implicitHeight
                Rectangle {
                    visible: entry.modelData.type === "separator"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 1
                    color: entry.colors ? entry.colors.line : "transparent"
                }
                Row {
                    id: row
                    visible: entry.modelData.type !== "separator"
                    spacing: 6
                    SymbolIcon {
                        id: icon
                        anchors.verticalCenter: parent.verticalCenter
                        visible: entry.modelData.symbol !== ""
                        symbol: entry.modelData.symbol
                        size: 13
                        color: entry.colors ? entry.colors.ink : "transparent"
                    }
                    Text {
                        id: label
                        width: Math.min(implicitWidth, entry.availableWidth - (icon.visible ? icon.width + row.spacing : 0))
                        elide: Text.ElideRight
                        text: entry.modelData.title
                        textFormat: Text.PlainText
                        font.pixelSize: entry.modelData.type === "header" ? 11 : 13
                        font.weight: entry.modelData.type === "header" ? Font.DemiBold : Font.Normal
                        color: !entry.colors ? "transparent"
                               : entry.modelData.type === "header" || !entry.enabled ? entry.colors.muted : entry.colors.ink
                    }
                }
            }
            onTriggered: {
                const owner = menu.host;
                const chosen = index;
                Qt.callLater(() => owner.choose(chosen));
            }
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
