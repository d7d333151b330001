import QtQuick
import Ostrel.Ui

// The app's mark: a ring with a dot resting on its rim, in one colour. The dot
// is set off from the ring by a thin gap in the colour behind the mark.
Item {
    id: mark
    property real size: 56
    property color color: "black"
    property color gap: "transparent"

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        anchors.margins: mark.size * 0.08
        radius: width / 2
        color: "transparent"
        border.color: mark.color
        border.width: Math.max(2, Math.round(mark.size * 0.1))
    }
    Rectangle {
        readonly property real dot: mark.size * 0.26
        width: dot + 2 * border.width
        height: width
        radius: width / 2
        color: mark.color
        border.color: mark.gap
        border.width: Math.max(1, Math.round(mark.size * 0.05))
        x: mark.size * 0.66 - border.width
        y: mark.size * 0.04 - border.width
    }
}
