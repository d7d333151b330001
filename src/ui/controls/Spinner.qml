import QtQuick
import QtQuick.Shapes
import Ostrel.Ui

// The small progress indicator: a quarter arc turning on a faint track.
Item {
    id: spinner
    property real size: 20
    property color color: "gray"
    property color track: "lightgray"
    property bool running: visible

    implicitWidth: size
    implicitHeight: size

    Shape {
        id: shape
        anchors.fill: parent

        ShapePath {
            strokeColor: spinner.track
            strokeWidth: Math.max(2, spinner.size / 9)
            fillColor: "transparent"
            PathAngleArc {
                centerX: spinner.size / 2
                centerY: spinner.size / 2
                radiusX: spinner.size / 2 - spinner.size / 9
                radiusY: radiusX
                startAngle: 0
                sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: spinner.color
            strokeWidth: Math.max(2, spinner.size / 9)
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: spinner.size / 2
                centerY: spinner.size / 2
                radiusX: spinner.size / 2 - spinner.size / 9
                radiusY: radiusX
                startAngle: -90
                sweepAngle: 100
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: spinner.running
        }
    }
}
