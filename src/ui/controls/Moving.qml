import QtQuick

// Drives one endless animation: `value` runs from 0 to 1 (and back, when
// `reverses`) for as long as it can be seen. Hidden it stops where it is, so
// it keeps no window redrawing; under reduced motion it stays at 1, the
// animation's end state, and nothing runs.
Item {
    id: moving
    property bool reduceMotion: false
    property int duration: 1000
    property bool reverses: false
    property int easingType: Easing.Linear
    readonly property real value: reduceMotion ? 1 : phase
    readonly property bool running: animation.running

    property real phase: 0

    SequentialAnimation {
        id: animation
        running: !moving.reduceMotion && moving.visible
        loops: Animation.Infinite
        NumberAnimation {
            target: moving
            property: "phase"
            from: 0
            to: 1
            duration: moving.duration
            easing.type: moving.easingType
        }
        NumberAnimation {
            target: moving
            property: "phase"
            from: 1
            to: 0
            duration: moving.reverses ? moving.duration : 0
            easing.type: moving.easingType
        }
    }
}
