import QtQuick
import Qt5Compat.GraphicalEffects as Effects
import Ostrel.Ui

// A pane's background picture drawn saturated and blurred. A file of its own,
// loaded by PaneBackground only where a picture is drawn through effects, so
// the effects' module and its shader compiler stay out of the app's start.
Item {
    id: effects
    property Item picture: null
    property real saturation: 1
    property real blur: 0

    Effects.HueSaturation {
        id: saturated
        anchors.fill: parent
        source: effects.picture
        visible: false
        // The effect's saturation is a shift, not a factor: 0.5 makes
        // colours about one and a half times as strong.
        saturation: effects.saturation > 1 ? 0.5 : 0
    }
    Effects.FastBlur {
        anchors.fill: parent
        source: saturated
        radius: effects.blur * 2
        transparentBorder: false
    }
}
