pragma Singleton
import QtQuick

// Text sizes of the app's type ramp, in pixels.
QtObject {
    readonly property int body: 14
    readonly property int caption: 11
    readonly property int footnote: 12
    readonly property int headline: 15
    readonly property int largeTitle: 30
}
