import QtQuick
import QtMultimedia
import Ostrel.Core

// The audio player of an AudioRow, kept by AudioPlayers rather than the row
// so that it plays on while the row is out of view. Made on the first press
// of play, and only in a normal launch; a finished file plays again from its
// start.
KeptPlayer {
    id: audio
    property url source
    playing: audio.player.playbackState === MediaPlayer.PlayingState
    function pause() { audio.player.pause() }
    function toggle() {
        if (playing) {
            audio.player.pause()
            return
        }
        if (audio.player.duration > 0 && audio.player.position >= audio.player.duration)
            audio.player.position = 0
        audio.player.play()
    }

    readonly property MediaPlayer player: MediaPlayer {
        source: audio.source
        audioOutput: AudioOutput {}
    }
}
