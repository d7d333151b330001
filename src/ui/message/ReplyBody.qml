import QtQuick
import Ostrel.Core
import Ostrel.Ui

// An agent reply with placed parts: the text between the parts as markdown,
// each part at its place. A position keeps its view while it holds the same
// text run or the same part.
Column {
    id: body
    required property Themed theme
    required property message message
    property OstrelStore store
    property LinkRouter router
    property string highlight
    property PaneFont paneFont: TextStyle.base

    spacing: 10

    ReplyPieceModel {
        id: pieces
        message: body.message
    }
    Repeater {
        model: pieces
        delegate: Loader {
            id: piece
            required property int kind
            required property string text
            required property part part
            required property int index
            objectName: "piece" + index
            width: body.width
            height: implicitHeight
            sourceComponent: kind === 0 ? textPiece : partPiece

            Component {
                id: textPiece
                MarkdownView {
                    theme: body.theme
                    paneFont: body.paneFont
                    router: body.router
                    highlight: body.highlight
                    text: piece.text
                }
            }
            Component {
                id: partPiece
                PartView {
                    theme: body.theme
                    paneFont: body.paneFont
                    message: body.message
                    part: piece.part
                    store: body.store
                    router: body.router
                    highlight: body.highlight
                }
            }
        }
    }
}
