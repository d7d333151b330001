import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The text of a message between agents; a long one folds to five lines under
// a fading edge, with "Show all" and "Show less".
Column {
    id: peer
    required property Themed theme
    required property PaneFont paneFont
    property string text
    property bool collapsible: true
    // Where the fold is kept so that it outlasts the row; without it, `open`.
    property MessageFolds folds
    property string messageId
    property bool open: false
    property bool matchesSearch: false
    property color color: theme.palette.ink
    readonly property bool opened: folds ? folds.open[messageId + "/peer"] === true : open
    readonly property peerFold fold: MessageRules.peerFold(collapsible, text, matchesSearch, opened)
    function toggleOpen() {
        if (folds)
            folds.setOpen(messageId, "peer", !opened)
        else
            open = !open
    }

    spacing: 6

    Item {
        width: body.width
        height: peer.fold.whole ? body.implicitHeight : Math.min(body.implicitHeight, body.implicitHeight / Math.max(1, body.lineCount) * 5)
        clip: !peer.fold.whole
        TextEdit {
            id: body
            objectName: "peerText"
            width: Math.min(implicitWidth, peer.width > 0 ? peer.width : implicitWidth)
            text: peer.text
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pixelSize: peer.paneFont.body
            color: peer.color
            TextMenu {
                theme: peer.theme
                target: body
            }
        }
        // The fade over the lower part of a folded text.
        Rectangle {
            visible: !peer.fold.whole
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.55; color: "transparent" }
                GradientStop { position: 1.0; color: peer.theme.palette.surface }
            }
        }
    }
    MouseArea {
        objectName: "foldToggle"
        visible: peer.fold.toggle
        width: toggleRow.implicitWidth
        height: toggleRow.implicitHeight
        cursorShape: Qt.PointingHandCursor
        Accessible.role: Accessible.Button
        Accessible.name: peer.fold.toggleText
        Accessible.onPressAction: peer.toggleOpen()
        onClicked: peer.toggleOpen()
        Row {
            id: toggleRow
            spacing: 4
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: peer.opened ? "chevron.up" : "chevron.down"
                size: 10
                color: peer.theme.palette.muted
            }
            Text {
                text: peer.fold.toggleText
                textFormat: Text.PlainText
                font.pixelSize: peer.paneFont.caption
                color: peer.theme.palette.muted
            }
        }
    }
}
