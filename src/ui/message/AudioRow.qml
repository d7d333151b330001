import QtQuick
import Ostrel.Core
import Ostrel.Ui

// An audio file as a row: play and pause, its name and size, and a link that
// opens it in the browser. The player is made on the first press of play, and
// only in a normal launch; AudioPlayers keeps it, so a file that plays goes on
// playing while the row is out of view and the row finds it when it returns.
Rectangle {
    id: row
    required property Themed theme
    required property fileAttachment file
    required property PaneFont paneFont
    property url source
    property LinkRouter router
    property QtObject player: null
    readonly property bool playing: player ? player.playing : false

    implicitWidth: content.implicitWidth + 18
    implicitHeight: content.implicitHeight + 12
    radius: height / 2
    color: theme.palette.surface
    border.width: 1
    border.color: theme.palette.line

    Component.onCompleted: {
        row.player = AudioPlayers.playerFor(row.source)
        if (row.player)
            AudioPlayers.hold(row.source)
    }
    Component.onDestruction: if (row.player) AudioPlayers.release(row.source)
    onVisibleChanged: if (!visible && player) player.pause()

    Row {
        id: content
        x: 6
        y: 6
        spacing: 10
        MouseArea {
            objectName: "playButton"
            width: 28
            height: 28
            cursorShape: Qt.PointingHandCursor
            Accessible.role: Accessible.Button
            Accessible.name: row.playing ? "Pause" : "Play"
            onClicked: {
                if (!MessageRules.playersAllowed())
                    return
                if (!row.player) {
                    // Made from its file at the first press, so the media
                    // libraries load only when something plays.
                    row.player = Qt.createComponent("MediaPlayerAudio.qml").createObject(AudioPlayers, { source: row.source })
                    AudioPlayers.keep(row.source, row.player)
                }
                row.player.toggle()
            }
            Rectangle {
                anchors.fill: parent
                radius: 14
                color: row.theme.palette.accent
            }
            SymbolIcon {
                anchors.centerIn: parent
                symbol: row.playing ? "pause.fill" : "play.fill"
                size: 12
                color: row.theme.palette.accentInk
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            PlainText {
                width: Math.min(implicitWidth, 260)
                text: row.file.name
                elide: Text.ElideMiddle
                font.pixelSize: row.paneFont.footnote
                color: row.theme.palette.ink
            }
            PlainText {
                text: MessageRules.sizeText(row.file.size)
                font.pixelSize: row.paneFont.caption
                color: row.theme.palette.muted
            }
        }
        IconButton {
            size: 24
            iconSize: 13
            anchors.verticalCenter: parent.verticalCenter
            theme: row.theme
            systemImage: "arrow.up.right.square"
            label: "Open in the browser"
            onClicked: if (row.router) row.router.open(row.source, true)
        }
    }
}
