import QtQuick
import QtMultimedia

// The audio player of an AudioRow. Loaded on the first press of play, and
// only in a normal launch; a finished file plays again from its start.
Item {
    id: audio
    property url source
    readonly property bool playing: player.playbackState === MediaPlayer.PlayingState
    function pause() { player.pause() }
    function toggle() {
        if (playing) {
            player.pause()
            return
        }
        if (player.duration > 0 && player.position >= player.duration)
            player.position = 0
        player.play()
    }

    MediaPlayer {
        id: player
        source: audio.source
        audioOutput: AudioOutput {}
    }
}
