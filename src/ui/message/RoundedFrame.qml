import QtQuick
import QtQuick.Shapes

// A rounded rectangle with its own bottom-trailing radius, filled and
// outlined inside its edge by a 1-point line, solid or dashed (4 on, 3 off).
Shape {
    id: frame
    property real radius: 10
    property real bottomRightRadius: radius
    property color fillColor: "transparent"
    property color strokeColor: "transparent"
    property bool dashed: false

    ShapePath {
        fillColor: frame.fillColor
        strokeColor: frame.strokeColor
        // No outline at all when it would not show: a dashed one is costly
        // to work out and to draw.
        strokeWidth: frame.strokeColor.a > 0 ? 1 : -1
        strokeStyle: frame.dashed ? ShapePath.DashLine : ShapePath.SolidLine
        dashPattern: [4, 3]
        startX: frame.radius
        startY: 0.5
        PathLine { x: frame.width - frame.radius; y: 0.5 }
        PathArc { x: frame.width - 0.5; y: frame.radius; radiusX: frame.radius - 0.5; radiusY: frame.radius - 0.5 }
        PathLine { x: frame.width - 0.5; y: frame.height - frame.bottomRightRadius }
        PathArc {
            x: frame.width - frame.bottomRightRadius
            y: frame.height - 0.5
            radiusX: frame.bottomRightRadius - 0.5
            radiusY: frame.bottomRightRadius - 0.5
        }
        PathLine { x: frame.radius; y: frame.height - 0.5 }
        PathArc { x: 0.5; y: frame.height - frame.radius; radiusX: frame.radius - 0.5; radiusY: frame.radius - 0.5 }
        PathLine { x: 0.5; y: frame.radius }
        PathArc { x: frame.radius; y: 0.5; radiusX: frame.radius - 0.5; radiusY: frame.radius - 0.5 }
    }
}
