import QtQuick
import QtMultimedia

// The video player of a VideoBox, with its own controls. Loaded only in a
// normal launch; it does not start by itself.
Item {
    id: video
    property url source
    function pause() { player.pause() }

    MediaPlayer {
        id: player
        source: video.source
        videoOutput: output
        audioOutput: AudioOutput {}
    }
    VideoOutput {
        id: output
        anchors.fill: parent
    }
    MouseArea {
        anchors.fill: parent
        Accessible.role: Accessible.Button
        Accessible.name: player.playbackState === MediaPlayer.PlayingState ? "Pause" : "Play"
        onClicked: player.playbackState === MediaPlayer.PlayingState ? player.pause() : player.play()
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width * (player.duration > 0 ? player.position / player.duration : 0)
        height: 3
        color: "white"
        opacity: 0.8
    }
}
