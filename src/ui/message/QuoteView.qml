import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The message this one replies to, on a bar; a click anywhere jumps to it.
MouseArea {
    id: quote
    required property Themed theme
    required property PaneFont paneFont
    property string author
    property string preview
    property string quoteId
    signal jump(string id)

    implicitWidth: Math.min(460, column.implicitWidth + 10)
    implicitHeight: column.implicitHeight + 4
    width: implicitWidth
    cursorShape: Qt.PointingHandCursor
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: "Replying to " + author + ": " + preview
    Accessible.description: "Shows that message"
    Accessible.onPressAction: quote.jump(quote.quoteId)
    onClicked: quote.jump(quote.quoteId)

    Rectangle {
        width: 3
        height: parent.height
        radius: 1.5
        color: quote.theme.palette.line
    }
    Column {
        id: column
        x: 10
        y: 2
        width: Math.min(450, implicitWidth)
        spacing: 2
        Row {
            spacing: 4
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "arrowshape.turn.up.left"
                size: 10
                color: quote.theme.palette.muted
            }
            Text {
                text: quote.author
                textFormat: Text.PlainText
                font.pixelSize: quote.paneFont.caption
                font.weight: Font.DemiBold
                color: quote.theme.palette.muted
            }
        }
        Text {
            width: Math.min(450, implicitWidth)
            text: quote.preview
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font.pixelSize: quote.paneFont.footnote
            color: quote.theme.palette.muted
        }
    }
    ToolTipArea {
        anchors.fill: parent
        text: "Show the message this replies to"
    }
}
