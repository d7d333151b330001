import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The page frame of the welcome and connect screens: one centred column of
// rows, at most 440 wide, that scrolls when the window is too short for it.
Rectangle {
    id: page
    required property Themed theme
    default property alias rows: column.data

    color: theme.palette.bg

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 60 + 2 * 28
        boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(440, flick.width - 2 * 28)
            x: (flick.width - width) / 2
            y: 60 + 28
            spacing: 18
        }
    }
}
