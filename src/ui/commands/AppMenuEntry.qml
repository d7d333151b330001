import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Ui

// One entry of the app's menus: its title as plain text (agent and
// environment names are the user's) and its key at the end.
PlainMenuItem {
    id: entry
    objectName: "appMenuEntry"
    // What the menus carry out when it is chosen.
    property string command
    property string shortcutText

    Accessible.name: shortcutText !== "" ? text + ", " + shortcutText : text

    // A check mark of the size of the other menus' symbols.
    indicator: SymbolIcon {
        x: entry.leftPadding
        y: (entry.height - height) / 2
        visible: entry.checked
        symbol: "checkmark"
        size: 14
        color: entry.palette.windowText
    }

    contentItem: RowLayout {
        spacing: 24
        Text {
            objectName: "appMenuEntryTitle"
            Layout.fillWidth: true
            Layout.leftMargin: entry.checkable && entry.indicator ? entry.indicator.width + entry.spacing : 0
            text: entry.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: entry.font
            color: entry.palette.windowText
            opacity: entry.enabled ? 1 : 0.4
        }
        Text {
            objectName: "appMenuEntryKey"
            visible: entry.shortcutText !== ""
            text: entry.shortcutText
            textFormat: Text.PlainText
            font: entry.font
            color: entry.palette.dark
            opacity: entry.enabled ? 1 : 0.4
        }
    }
}
