import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// The message the next one answers: a title, two lines of its text on an
// accent bar, and a button that drops the quote.
Item {
    id: chip
    objectName: "quoteChip"
    required property Themed theme
    required property PaneFont paneFont
    required property string title
    required property string preview
    signal remove()

    implicitHeight: Math.max(column.implicitHeight, 24) + 6
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    Rectangle {
        x: 6
        y: 6
        width: 3
        height: column.implicitHeight
        radius: 1.5
        color: chip.theme.palette.accent
    }
    Column {
        id: column
        x: 16
        y: 6
        width: chip.width - x - 24 - 8
        spacing: 2
        Row {
            spacing: 4
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "arrowshape.turn.up.left"
                size: titleText.font.pixelSize
                color: chip.theme.palette.muted
            }
            Text {
                id: titleText
                objectName: "quoteTitle"
                text: chip.title
                textFormat: Text.PlainText
                font.pixelSize: chip.paneFont.caption
                font.weight: Font.DemiBold
                color: chip.theme.palette.muted
            }
        }
        PlainText {
            objectName: "quotePreview"
            width: parent.width
            text: chip.preview
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: chip.paneFont.footnote
            color: chip.theme.palette.muted
        }
    }
    Button {
        objectName: "removeQuoteButton"
        Accessible.onPressAction: {
            if (enabled)
                clicked();
        }
        focusPolicy: Qt.TabFocus
        anchors.right: parent.right
        y: 6
        implicitWidth: 24
        implicitHeight: 24
        padding: 0
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: "Stop replying to this message"
        PlainToolTip {
            shown: parent.hovered
            text: "Don't reply to this"
        }
        FocusRing {
            theme: chip.theme
            shown: parent.visualFocus
            controlRadius: 6
        }
        background: Item {}
        contentItem: Item {
            SymbolIcon {
                anchors.centerIn: parent
                symbol: "xmark"
                size: TextStyle.caption2
                color: chip.theme.palette.muted
            }
        }
        onClicked: chip.remove()
    }
}
