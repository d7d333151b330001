import QtQuick
import QtQuick.Controls.Basic

// Hover help over an area that takes no clicks of its own.
Item {
    id: area
    property string text
    HoverHandler {
        id: hover
    }
    ToolTip.visible: hover.hovered && text !== ""
    ToolTip.text: text
    ToolTip.delay: 600
}
