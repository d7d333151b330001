import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The frame of a prompt's text inputs: a filled, outlined rounded box with
// room around its one child, which takes the box's inner width.
Rectangle {
    id: box
    required property Themed theme
    default property alias content: holder.data

    implicitHeight: holder.childrenRect.height + 14
    radius: 8
    color: theme.palette.surface
    border.width: 1
    border.color: theme.palette.line

    Item {
        id: holder
        x: 10
        y: 7
        width: box.width - 20
        height: childrenRect.height
    }
}
