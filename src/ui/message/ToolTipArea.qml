import QtQuick
import Ostrel.Ui

// Hover help over an area that takes no clicks of its own.
Item {
    id: area
    property string text
    // While the pointer is over the area; a costly help text can wait for it.
    readonly property alias hovered: hover.hovered
    HoverHandler {
        id: hover
    }
    PlainToolTip {
        shown: hover.hovered && area.text !== ""
        text: area.text
    }
}
