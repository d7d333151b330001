import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// The layout of a sent message (the user's own, or another agent's): a
// bubble on the trailing side with its attachments and quote above it, and
// below it the waiting and error lines, Retry and Resend, the question that
// confirms a removal and the line of marks and actions.
Column {
    id: sent
    objectName: "sentLayout"
    required property MessageRowBase row
    readonly property real room: Math.max(0, row.width - 28)
    width: row.width
    spacing: 4
    Row {
        objectName: "peerHeader"
        visible: row.layout.peerHeader
        anchors.right: parent.right
        spacing: 4
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: row.layout.crown
            symbol: "crown"
            size: 11
            color: row.theme.palette.warn
        }
        Text {
            text: row.layout.peerHeaderText
            textFormat: Text.PlainText
            font.pixelSize: row.paneFont.caption
            color: row.theme.palette.muted
        }
    }
    AttachmentList {
        visible: row.layout.attachments
        anchors.right: parent.right
        opacity: row.layout.dimming
        theme: row.theme
        paneFont: row.paneFont
        attachments: row.message.attachments
        store: row.store
        router: row.router
    }
    QuoteView {
        visible: row.layout.quote
        anchors.right: parent.right
        opacity: row.layout.dimming
        theme: row.theme
        paneFont: row.paneFont
        author: row.layout.quoteAuthor
        preview: row.layout.quotePreview
        quoteId: row.layout.quoteId
        onJump: id => row.jumpRequested(id)
    }
    Item {
        id: bubble
        objectName: "bubble"
        visible: row.layout.bubbleLook !== ""
        anchors.right: parent.right
        opacity: row.layout.dimming
        width: bubbleContent.width + 24
        height: bubbleContent.height + 16
        RoundedFrame {
            anchors.fill: parent
            radius: 14
            bottomRightRadius: 4
            fillColor: row.layout.bubbleLook === "own" ? row.theme.palette.accentWash
                     : row.layout.bubbleLook === "peer" ? row.theme.palette.surface : "transparent"
            strokeColor: row.layout.bubbleLook === "queued" ? row.theme.palette.faint
                       : row.layout.bubbleLook === "peer" ? (row.layout.senderColored ? row.layout.senderColor
                                                                                       : row.theme.palette.line)
                       : "transparent"
            dashed: true
        }
        Loader {
            id: bubbleContent
            x: 12
            y: 8
            width: item ? Math.min(item.implicitWidth, sent.room - 24) : 0
            height: item ? item.implicitHeight : 0
            sourceComponent: row.layout.peerHeader ? peerText : ownText
            Component {
                id: ownText
                MarkdownView {
                    theme: row.theme
                    paneFont: row.paneFont
                    router: row.router
                    highlight: row.highlight
                    text: row.message.text
                    fill: false
                    maxWidth: sent.room - 24
                }
            }
            Component {
                id: peerText
                PeerCollapsible {
                    width: Math.min(implicitWidth, sent.room - 24)
                    theme: row.theme
                    paneFont: row.paneFont
                    text: row.message.text
                    folds: row.store ? row.store.folds : null
                    messageId: row.message.id
                    matchesSearch: row.highlight !== "" && MessageRules.matchesSearch(row.highlight, row.message.text)
                }
            }
        }
    }
    Text {
        visible: row.layout.waitingText !== ""
        anchors.right: parent.right
        text: row.layout.waitingText
        textFormat: Text.PlainText
        font.pixelSize: row.paneFont.caption
        color: row.theme.palette.muted
    }
    Repeater {
        model: row.layout.activityLines
        delegate: Text {
            required property string modelData
            anchors.right: parent ? parent.right : undefined
            text: modelData
            textFormat: Text.PlainText
            font.pixelSize: row.paneFont.caption
            color: row.theme.palette.muted
        }
    }
    Text {
        objectName: "sentError"
        visible: row.layout.errorText !== ""
        anchors.right: parent.right
        width: Math.min(implicitWidth, sent.room)
        text: row.layout.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignRight
        font.pixelSize: row.paneFont.caption
        color: row.theme.palette.danger
    }
    ChipButton {
        visible: row.layout.retry
        anchors.right: parent.right
        theme: row.theme
        text: "Retry"
        systemImage: "arrow.counterclockwise"
        onClicked: row.retryRequested()
    }
    ChipButton {
        visible: row.layout.resend
        anchors.right: parent.right
        theme: row.theme
        text: "Resend"
        systemImage: "arrow.counterclockwise"
        onClicked: row.resendRequested()
    }
    ConfirmLine {
        objectName: "confirmLine"
        visible: row.layout.confirmLine
        anchors.right: parent.right
        width: sent.room
        theme: row.theme
        paneFont: row.paneFont
        question: row.actions.cancelQuestion
        onKeep: row.confirming = false
        onRemove: {
            row.confirming = false
            row.cancelRequested()
        }
    }
    Row {
        objectName: "metaLine"
        visible: !row.layout.confirmLine
        anchors.right: parent.right
        spacing: 2
        Row {
            objectName: "unreadMark"
            visible: row.layout.unread
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            rightPadding: 4
            Accessible.role: Accessible.StaticText
            Accessible.name: "Waiting to be read"
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "arrow.uturn.forward"
                size: 11
                color: row.theme.palette.muted
            }
            Text {
                text: "Waiting to be read"
                textFormat: Text.PlainText
                font.pixelSize: row.paneFont.caption
                color: row.theme.palette.muted
                ToolTipArea {
                    anchors.fill: parent
                    text: row.layout.unreadHelp
                }
            }
        }
        IconButton {
            size: 24
            iconSize: 13
            anchors.verticalCenter: parent.verticalCenter
            visible: row.layout.replyButton
            theme: row.theme
            systemImage: "text.quote"
            label: row.layout.replyLabel
            onClicked: row.replyRequested()
        }
        CopyButton {
            anchors.verticalCenter: parent.verticalCenter
            visible: row.layout.copy
            theme: row.theme
            text: row.message.text
            label: row.layout.copyLabel
        }
        Button {
            objectName: "sendNow"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.layout.sendNow
            height: 24
            leftPadding: 6
            rightPadding: 6
            hoverEnabled: true
            text: "Send now"
            Accessible.name: text
            PlainToolTip {
                shown: parent.hovered
                text: row.layout.sendNowHelp
            }
            onClicked: row.sendNowRequested()
            contentItem: Row {
                spacing: 3
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "arrow.up"
                    size: 11
                    color: row.theme.palette.muted
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Send now"
                    textFormat: Text.PlainText
                    font.pixelSize: row.paneFont.caption
                    color: row.theme.palette.muted
                }
            }
            background: Item {}
        }
        Row {
            objectName: "queuedMark"
            visible: row.layout.queuedMark
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            rightPadding: 4
            Accessible.role: Accessible.StaticText
            Accessible.name: "Queued"
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "clock"
                size: 11
                color: row.theme.palette.muted
            }
            Text {
                text: "Queued"
                textFormat: Text.PlainText
                font.pixelSize: row.paneFont.caption
                color: row.theme.palette.muted
                ToolTipArea {
                    anchors.fill: parent
                    text: row.layout.queuedHelp
                }
            }
        }
        IconButton {
            size: 24
            iconSize: 13
            anchors.verticalCenter: parent.verticalCenter
            visible: row.layout.edit
            theme: row.theme
            systemImage: "pencil"
            label: "Edit this message"
            onClicked: row.editRequested()
        }
        IconButton {
            size: 24
            iconSize: 13
            objectName: "cancelButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.layout.cancel
            theme: row.theme
            systemImage: "xmark"
            label: "Cancel this message"
            onClicked: {
                if (row.actions.cancelQuestion !== "")
                    row.confirming = true
                else
                    row.cancelRequested()
            }
        }
        SentAt {
            anchors.verticalCenter: parent.verticalCenter
            theme: row.theme
            paneFont: row.paneFont
            iso: row.message.createdAt
        }
    }
}
