import QtQuick
import Ostrel.Core
import Ostrel.Ui

// Three pulsing dots while a reply has nothing to show yet.
Row {
    id: dots
    required property Themed theme
    property bool reduceMotion: theme.reduceMotion
    // Every reply row holds the dots and hides them once text arrives; a
    // pulse left running there would keep the window redrawing for nothing.
    readonly property bool running: visible && !reduceMotion
    spacing: 5
    topPadding: 6
    bottomPadding: 6
    Accessible.role: Accessible.Animation
    Accessible.name: "Working"

    Repeater {
        model: 3
        Rectangle {
            id: dot
            required property int index
            width: 6
            height: 6
            radius: 3
            color: dots.theme.palette.faint
            opacity: 1
            SequentialAnimation on opacity {
                running: dots.running
                loops: Animation.Infinite
                PauseAnimation { duration: 180 * dot.index }
                NumberAnimation { from: 0.3; to: 1; duration: 600; easing.type: Easing.InOutQuad }
                NumberAnimation { from: 1; to: 0.3; duration: 600; easing.type: Easing.InOutQuad }
            }
        }
    }
}
