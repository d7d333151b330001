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
    Accessible.role: Accessible.Animation
    Accessible.name: name

    // The player's frames are cut to the box's rounded corners, so whatever
    // lies behind the box shows there. Only a made player needs the cut: the
    // empty box is its own rounded black, and the software renderer, which
    // has no effects, clips square instead.
    Item {
        id: frames
        objectName: "videoFrames"
        readonly property bool effects: GraphicsInfo.api !== GraphicsInfo.Software
        anchors.fill: parent
        clip: !effects
        layer.enabled: effects && player.item !== null
        // Made from its file the first time frames are cut, so the effects'
        // module loads only where a video plays through effects.
        layer.effect: layer.enabled ? Qt.createComponent("VideoCut.qml", Component.PreferSynchronous, frames) : null

        Loader {
            id: player
            objectName: "videoPlayer"
            anchors.fill: parent
            active: box.visible && MessageRules.playersAllowed()
            source: "MediaPlayerVideo.qml"
            onLoaded: item.source = Qt.binding(() => box.source)
        }
    }
    onVisibleChanged: if (!visible && player.item) player.item.pause()
    Rectangle {
        anchors.fill: parent
        radius: box.radius
        color: "transparent"
        border.width: 1
        border.color: box.theme.palette.lineSoft
    }
}
