import QtQuick
import QtQuick.Shapes
import Ostrel.Core
import Ostrel.Ui

// What an agent is doing, as a small dot in a 16 by 16 square: idle, working
// (a turning arc), asking (a pulsing halo), waiting (a pulsing ring), error (a
// diamond) or unread. Under reduced motion every animation shows its end
// state and stands still.
Item {
    id: dot
    required property Themed theme
    property int dotState: ControlLooks.Idle
    readonly property bool reduceMotion: theme.reduceMotion

    implicitWidth: 16
    implicitHeight: 16
    Accessible.role: Accessible.Indicator
    Accessible.name: ControlLooks.dotLabel(dotState)

    // Each state draws with its own items, so a new state starts its
    // animation afresh.
    Loader {
        anchors.fill: parent
        sourceComponent: {
            switch (dot.dotState) {
            case ControlLooks.Working:
                return working;
            case ControlLooks.Asking:
                return asking;
            case ControlLooks.Waiting:
                return waiting;
            case ControlLooks.Error:
                return error;
            case ControlLooks.Unread:
                return unread;
            default:
                return idle;
            }
        }
    }

    Component {
        id: idle
        Item {
            objectName: "idleDot"
            Rectangle {
                anchors.centerIn: parent
                width: 8
                height: 8
                radius: 4
                color: dot.theme.palette.faint
            }
        }
    }
    Component {
        id: working
        Item {
            objectName: "workingDot"
            readonly property alias motion: motion
            Moving {
                id: motion
                reduceMotion: dot.reduceMotion
                duration: 800
            }
            Rectangle {
                anchors.centerIn: parent
                width: 10
                height: 10
                radius: 5
                color: "transparent"
                border.width: 2
                border.color: dot.theme.palette.line
            }
            Shape {
                anchors.centerIn: parent
                width: 10
                height: 10
                rotation: motion.value * 360
                ShapePath {
                    strokeColor: dot.theme.palette.accent
                    strokeWidth: 2
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    PathAngleArc {
                        centerX: 5
                        centerY: 5
                        radiusX: 4
                        radiusY: 4
                        startAngle: 0
                        sweepAngle: 90
                    }
                }
            }
        }
    }
    Component {
        id: asking
        Item {
            objectName: "askingDot"
            readonly property alias motion: motion
            readonly property alias halo: halo
            readonly property alias lift: lift
            Moving {
                id: motion
                reduceMotion: dot.reduceMotion
                duration: 600
                reverses: true
                easingType: Easing.InOutQuad
            }
            Item {
                anchors.fill: parent
                transform: Lift {
                    id: lift
                    y: -2 * motion.value
                }
                Rectangle {
                    id: halo
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    radius: 8
                    color: dot.theme.palette.accentWash
                    scale: 1 + 0.25 * motion.value
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 10
                    height: 10
                    radius: 5
                    color: dot.theme.palette.accent
                }
            }
        }
    }
    Component {
        id: waiting
        Item {
            objectName: "waitingDot"
            readonly property alias motion: motion
            readonly property alias ring: ring
            Moving {
                id: motion
                reduceMotion: dot.reduceMotion
                duration: 900
                reverses: true
                easingType: Easing.InOutQuad
            }
            Rectangle {
                id: ring
                anchors.centerIn: parent
                width: 8
                height: 8
                radius: 4
                color: "transparent"
                border.width: 2
                border.color: dot.theme.palette.warn
                scale: 1 - 0.35 * motion.value
                opacity: 1 - 0.45 * motion.value
            }
        }
    }
    Component {
        id: error
        Item {
            objectName: "errorDot"
            Rectangle {
                anchors.centerIn: parent
                width: 8
                height: 8
                radius: 1.5
                rotation: 45
                color: dot.theme.palette.danger
                antialiasing: true
            }
        }
    }
    Component {
        id: unread
        Item {
            objectName: "unreadDot"
            Rectangle {
                anchors.centerIn: parent
                width: 15
                height: 15
                radius: 7.5
                color: dot.theme.palette.accentWash
            }
            Rectangle {
                anchors.centerIn: parent
                width: 9
                height: 9
                radius: 4.5
                color: dot.theme.palette.accent
            }
        }
    }
}
