import QtQuick
import Qt5Compat.GraphicalEffects as Effects

// Cuts a video box's frames to its rounded corners. A file of its own, made
// only where a player shows through effects, so the effects' module and its
// shader compiler stay out of the app's start.
Effects.OpacityMask {
    maskSource: shape

    Rectangle {
        id: shape
        anchors.fill: parent
        radius: 12
        visible: false
    }
}
