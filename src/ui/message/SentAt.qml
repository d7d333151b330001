import QtQuick
import Ostrel.Core
import Ostrel.Ui

// When a message was sent, in words relative to now; the full date as help.
// Recomputed whenever the row is drawn again, with no timer of its own.
Text {
    id: sentAt
    required property Themed theme
    required property PaneFont paneFont
    property string iso
    text: MessageRules.sentAtText(iso)
    textFormat: Text.PlainText
    font.pixelSize: paneFont.caption
    color: theme.palette.muted
    HoverHandler {
        id: hover
    }
    PlainToolTip {
        shown: hover.hovered
        // Worked out only when asked for: every row shows a time.
        text: hover.hovered ? MessageRules.fullDateText(sentAt.iso) : ""
    }
}
