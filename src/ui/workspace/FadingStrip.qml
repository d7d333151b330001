import QtQuick
import Qt5Compat.GraphicalEffects as Effects

// The Workspace's background under the window bar, fading out towards the
// page. A file of its own, loaded only where masks are drawn, so the effects'
// module and its shader compiler stay out of the app's start.
Effects.OpacityMask {
    id: strip
    required property Item background

    source: strip.background
    maskSource: fade

    Rectangle {
        id: fade
        anchors.fill: parent
        visible: false
        gradient: Gradient {
            GradientStop {
                position: 0
                color: "black"
            }
            GradientStop {
                position: 1
                color: "transparent"
            }
        }
    }
}
