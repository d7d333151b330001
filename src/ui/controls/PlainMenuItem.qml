import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core

// A menu entry whose text is always shown as it is, so an agent's or an
// environment's name is never read as markup. Its icon, when it has one,
// sits before the text, at the one size every menu's icons share.
MenuItem {
    id: entry
    icon.width: 14
    icon.height: 14
    property color textColor: palette.windowText
    // Disabled, the entry fades only as far as its text still reads on the menu.
    readonly property real dimmed: ControlLooks.disabledOpacityOn(
        textColor, entry.menu && entry.menu.background && entry.menu.background.color !== undefined
                   ? entry.menu.background.color : palette.window)

    Accessible.name: text
    // A screen reader chooses an entry through its press action, as a click does.
    Accessible.onPressAction: {
        if (entry.enabled)
            entry.triggered();
    }
    contentItem: Item {
        readonly property real indicatorPadding: entry.checkable && entry.indicator ? entry.indicator.width + entry.spacing : 0
        readonly property real arrowPadding: entry.subMenu && entry.arrow ? entry.arrow.width + entry.spacing : 0
        readonly property bool hasIcon: entry.icon.source.toString() !== ""
        implicitWidth: indicatorPadding + arrowPadding + (hasIcon ? entry.icon.width + 8 : 0) + label.implicitWidth
        implicitHeight: Math.max(label.implicitHeight, hasIcon ? entry.icon.height : 0)

        Image {
            id: glyph
            x: parent.indicatorPadding
            anchors.verticalCenter: parent.verticalCenter
            visible: parent.hasIcon
            source: entry.icon.source
            width: entry.icon.width
            height: entry.icon.height
            sourceSize: Qt.size(entry.icon.width, entry.icon.height)
            opacity: entry.enabled ? 1 : entry.dimmed
        }
        Text {
            id: label
            objectName: "plainMenuItemText"
            x: parent.indicatorPadding + (parent.hasIcon ? entry.icon.width + 8 : 0)
            width: Math.max(0, parent.width - x - parent.arrowPadding)
            anchors.verticalCenter: parent.verticalCenter
            text: entry.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: entry.font
            color: entry.textColor
            opacity: entry.enabled ? 1 : entry.dimmed
        }
    }
}
