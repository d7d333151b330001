import QtQuick
import Ostrel.Ui

// Hover help over an area that takes no clicks of its own.
Item {
    id: area
    property string text
    HoverHandler {
        id: hover
    }
    PlainToolTip {
        shown: hover.hovered && area.text !== ""
        text: area.text
    }
}
