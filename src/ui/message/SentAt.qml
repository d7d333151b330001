import QtQuick
import Ostrel.Core
import Ostrel.Ui

// When a message was sent, in words relative to now; the full date as help.
// Recomputed whenever the row is drawn again, with no timer of its own.
PlainText {
    id: sentAt
    objectName: "sentAt"
    required property Themed theme
    required property PaneFont paneFont
    property string iso
    text: MessageRules.sentAtText(iso)
    font.pixelSize: paneFont.caption
    color: theme.palette.muted
    HelpArea {
        id: help
        anchors.fill: parent
        // Worked out only when asked for: every row shows a time.
        help: hovered ? MessageRules.fullDateText(sentAt.iso) : ""
    }
}
