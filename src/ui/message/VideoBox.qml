import QtQuick
import Ostrel.Core
import Ostrel.Ui

// A 16:9 video frame; its player is made when it first comes on screen in a
// normal launch and paused when it leaves.
Rectangle {
    id: box
    required property Themed theme
    property url source
    property string name

    height: width * 9 / 16
    radius: 12
    color: "black"
    clip: true
    Accessible.role: Accessible.Animation
    Accessible.name: name

    Loader {
        id: player
        anchors.fill: parent
        active: box.visible && MessageRules.playersAllowed()
        source: "MediaPlayerVideo.qml"
        onLoaded: item.source = Qt.binding(() => box.source)
    }
    onVisibleChanged: if (!visible && player.item) player.item.pause()
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.width: 1
        border.color: box.theme.palette.lineSoft
    }
}
