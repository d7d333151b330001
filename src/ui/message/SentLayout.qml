import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// The layout of a sent message (the user's own, or another agent's): a
// bubble on the trailing side with its attachments and quote above it, and
// below it the waiting and error lines, Retry and Resend, the question that
// confirms a removal and the line of marks and actions. The parts a message
// seldom shows are made, in groups, only while one of a group shows.
Column {
    id: sent
    objectName: "sentLayout"
    required property MessageRowBase row
    readonly property real room: Math.max(0, row.width - 28)
    width: row.width
    spacing: 4
    // The peer's header, the attachments and the quote: made together, and
    // only while one of them shows.
    Loader {
        width: parent.width
        height: item ? item.implicitHeight : 0
        active: row.layout.sentAbove
        visible: active
        sourceComponent: Column {
            spacing: sent.spacing
            Row {
                objectName: "peerHeader"
                anchors.right: parent.right
                visible: row.layout.peerHeader
                spacing: 4
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.layout.crown
                    symbol: "crown"
                    size: 11
                    color: row.theme.palette.warn
                }
                PlainText {
                    text: row.layout.peerHeaderText
                    font.pixelSize: row.paneFont.caption
                    color: row.theme.palette.muted
                }
            }
            Loader {
                anchors.right: parent.right
                active: row.layout.attachments
                visible: active
                opacity: row.layout.dimming
                sourceComponent: AttachmentList {
                    theme: row.theme
                    paneFont: row.paneFont
                    attachments: row.message.attachments
                    store: row.store
                    router: row.router
                }
            }
            Loader {
                anchors.right: parent.right
                active: row.layout.quote
                visible: active
                opacity: row.layout.dimming
                sourceComponent: QuoteView {
                    theme: row.theme
                    paneFont: row.paneFont
                    author: row.layout.quoteAuthor
                    preview: row.layout.quotePreview
                    quoteId: row.layout.quoteId
                    onJump: id => row.jumpRequested(id)
                }
            }
        }
    }
    // The bubble: rounded, with a smaller bottom-trailing corner. Its fill
    // is two rectangles (the palette's colours are opaque, so where they
    // overlap shows nothing); the dashed outline of a queued or another
    // agent's message is drawn only for those.
    Rectangle {
        id: bubble
        objectName: "bubble"
        visible: row.layout.bubbleLook !== ""
        anchors.right: parent.right
        opacity: row.layout.dimming
        width: bubbleContent.width + 24
        height: bubbleContent.height + 16
        radius: 14
        color: row.layout.bubbleLook === "own" ? row.theme.palette.accentWash
             : row.layout.bubbleLook === "peer" ? row.theme.palette.surface : "transparent"
        Rectangle {
            x: parent.width - width
            y: parent.height - height
            width: parent.radius
            height: parent.radius
            radius: 4
            color: parent.color
        }
        Loader {
            anchors.fill: parent
            active: row.layout.bubbleLook === "queued" || row.layout.bubbleLook === "peer"
            sourceComponent: RoundedFrame {
                radius: bubble.radius
                bottomRightRadius: 4
                strokeColor: row.layout.bubbleLook === "queued" ? row.theme.palette.faint
                           : row.layout.senderColored ? row.layout.senderColor : row.theme.palette.line
                dashed: true
            }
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
                    text: row.textSource.text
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
                    text: row.textSource.text
                    folds: row.store ? row.store.folds : null
                    messageId: row.message.id
                    matchesSearch: row.highlight !== "" && MessageRules.matchesSearch(row.highlight, row.textSource.text)
                }
            }
        }
    }
    // The waiting, activity and error lines, Retry and Resend: made together,
    // and only while one of them shows.
    Loader {
        width: parent.width
        height: item ? item.implicitHeight : 0
        active: row.layout.sentNotes
        visible: active
        sourceComponent: Column {
            spacing: sent.spacing
            PlainText {
                anchors.right: parent.right
                visible: row.layout.waitingText !== ""
                text: row.layout.waitingText
                font.pixelSize: row.paneFont.caption
                color: row.theme.palette.muted
            }
            Repeater {
                model: row.layout.activityLines
                delegate: PlainText {
                    required property string modelData
                    anchors.right: parent ? parent.right : undefined
                    text: modelData
                    font.pixelSize: row.paneFont.caption
                    color: row.theme.palette.muted
                }
            }
            PlainText {
                objectName: "sentError"
                anchors.right: parent.right
                visible: row.layout.errorText !== ""
                width: Math.min(implicitWidth, sent.room)
                text: row.layout.errorText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignRight
                font.pixelSize: row.paneFont.caption
                color: row.theme.palette.danger
            }
            Loader {
                active: row.layout.retry
                visible: active
                anchors.right: parent.right
                sourceComponent: ChipButton {
                    theme: row.theme
                    text: "Retry"
                    systemImage: "arrow.counterclockwise"
                    onClicked: row.retryRequested()
                }
            }
            Loader {
                active: row.layout.resend
                visible: active
                anchors.right: parent.right
                sourceComponent: ChipButton {
                    theme: row.theme
                    text: "Resend"
                    systemImage: "arrow.counterclockwise"
                    onClicked: row.resendRequested()
                }
            }
        }
    }
    Loader {
        objectName: "confirmLine"
        active: row.layout.confirmLine
        visible: active
        anchors.right: parent.right
        width: sent.room
        sourceComponent: ConfirmLine {
            theme: row.theme
            paneFont: row.paneFont
            question: row.actions.cancelQuestion
            onKeep: row.confirming = false
            onRemove: {
                row.confirming = false
                row.cancelRequested()
            }
        }
    }
    Row {
        objectName: "metaLine"
        visible: !row.layout.confirmLine
        anchors.right: parent.right
        spacing: 2
        Loader {
            active: row.layout.unread
            visible: active
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: unreadMark
        }
        Component {
            id: unreadMark
            Row {
                objectName: "unreadMark"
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
        }
        SymbolButton {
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
            text: row.textSource.text
            label: row.layout.copyLabel
        }
        // Send now, the queued mark, Edit and Cancel, for a message still
        // held: made together, and only while one of them shows.
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            active: row.layout.heldControls
            visible: active
            sourceComponent: Row {
                spacing: 2
                Button {
                    objectName: "sendNow"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.layout.sendNow
                    Accessible.onPressAction: {
                        if (enabled)
                            clicked();
                    }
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
                    FocusRing {
                        theme: row.theme
                        shown: parent.visualFocus
                        controlRadius: 6
                    }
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
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.layout.queuedMark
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
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.layout.edit
                    size: 24
                    iconSize: 13
                    theme: row.theme
                    systemImage: "pencil"
                    label: "Edit this message"
                    onClicked: row.editRequested()
                }
                IconButton {
                    objectName: "cancelButton"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.layout.cancel
                    size: 24
                    iconSize: 13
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
