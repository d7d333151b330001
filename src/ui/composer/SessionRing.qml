import QtQuick
import QtQuick.Shapes
import Ostrel.Core
import Ostrel.Ui

// The small dial of how full an agent's session is: a track and an arc from
// the top, clockwise, in the warning colour once the session is full; a
// dashed faint circle without a reading. Decoration only: not read out.
Item {
    id: ring
    required property Themed theme
    required property sessionFullness fullness
    property real size: 20
    readonly property real line: 0.125 * size
    readonly property real radius: size / 2 - 0.15 * size - line / 2
    property real shown: fullness.arc

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Behavior on shown {
        enabled: !ring.theme.reduceMotion
        NumberAnimation { duration: 400; easing.type: Easing.OutCubic }
    }

    Shape {
        anchors.fill: parent
        visible: ring.fullness.reading
        ShapePath {
            strokeColor: ring.theme.palette.line
            strokeWidth: ring.line
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                centerX: ring.size / 2
                centerY: ring.size / 2
                radiusX: ring.radius
                radiusY: ring.radius
                startAngle: 0
                sweepAngle: 360
            }
        }
        ShapePath {
            objectName: "arc"
            strokeColor: ring.fullness.full ? ring.theme.palette.warn : ring.theme.palette.muted
            strokeWidth: ring.line
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.size / 2
                centerY: ring.size / 2
                radiusX: ring.radius
                radiusY: ring.radius
                startAngle: -90
                sweepAngle: 360 * Math.min(ring.shown, 0.9999)
            }
        }
    }
    Shape {
        anchors.fill: parent
        visible: !ring.fullness.reading
        ShapePath {
            strokeColor: ring.theme.palette.faint
            strokeWidth: ring.line
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            strokeStyle: ShapePath.DashLine
            // Dash and gap of 0.11 × size each, in units of the line width.
            dashPattern: [0.11 * ring.size / ring.line, 0.11 * ring.size / ring.line]
            PathAngleArc {
                centerX: ring.size / 2
                centerY: ring.size / 2
                radiusX: ring.radius
                radiusY: ring.radius
                startAngle: 0
                sweepAngle: 360
            }
        }
    }
}
