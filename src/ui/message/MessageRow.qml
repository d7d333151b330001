import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// One message of a chat: an agent's reply flush with the leading edge
// (ReplyLayout), or a sent message (the user's own, or another agent's) as a
// bubble on the trailing side (SentLayout). What the row is given and
// reports is MessageRowBase's.
MessageRowBase {
    id: messageRow
    implicitHeight: content.item ? content.item.implicitHeight : 0

    Loader {
        id: content
        width: messageRow.width
        height: item ? item.implicitHeight : 0
        sourceComponent: messageRow.layout.reply ? replyLayout : sentLayout
    }

    Component {
        id: replyLayout
        ReplyLayout {
            row: messageRow
        }
    }

    Component {
        id: sentLayout
        SentLayout {
            row: messageRow
        }
    }
}
