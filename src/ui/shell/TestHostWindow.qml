import QtQuick
import Ostrel.Ui

// The only window of a launch that hosts tests: clear, and nothing in it.
Window {
    width: 1360
    height: 860
    visible: true
    color: "transparent"
}
