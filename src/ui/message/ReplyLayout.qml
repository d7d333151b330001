import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// The layout of an agent's reply: flush with the leading edge, the quote and
// the activity above the body, then the thinking dots, the error, Retry and
// the footer with the time, Copy and Reply.
Column {
    objectName: "replyLayout"
    required property MessageRowBase row
    width: row.width
    spacing: 8
    QuoteView {
        visible: row.layout.quote
        theme: row.theme
        paneFont: row.paneFont
        author: row.layout.quoteAuthor
        preview: row.layout.quotePreview
        quoteId: row.layout.quoteId
        onJump: id => row.jumpRequested(id)
    }
    ActivityList {
        objectName: "activityAbove"
        visible: row.layout.activityAbove
        theme: row.theme
        paneFont: row.paneFont
        message: row.message
        folds: row.store ? row.store.folds : null
    }
    Loader {
        objectName: "replyBody"
        width: parent.width
        height: item ? item.implicitHeight : 0
        active: row.layout.markdownBody || row.layout.partsBody
        visible: active
        sourceComponent: row.layout.partsBody ? partsBody : markdownBody
        Component {
            id: markdownBody
            MarkdownView {
                theme: row.theme
                paneFont: row.paneFont
                router: row.router
                highlight: row.highlight
                text: row.message.text
                fill: true
            }
        }
        Component {
            id: partsBody
            ReplyBody {
                theme: row.theme
                paneFont: row.paneFont
                message: row.message
                store: row.store
                router: row.router
                highlight: row.highlight
            }
        }
    }
    ActivityList {
        objectName: "activityBelow"
        visible: row.layout.activityBelow
        theme: row.theme
        paneFont: row.paneFont
        message: row.message
        folds: row.store ? row.store.folds : null
    }
    ThinkingDots {
        objectName: "thinking"
        visible: row.layout.thinking
        theme: row.theme
    }
    Notice {
        visible: row.layout.errorNotice !== ""
        width: Math.min(parent.width, 520)
        theme: row.theme
        text: row.layout.errorNotice
        ok: false
    }
    ChipButton {
        visible: row.layout.retry
        theme: row.theme
        text: "Retry"
        systemImage: "arrow.counterclockwise"
        onClicked: row.retryRequested()
    }
    Text {
        visible: row.layout.stopped
        text: "Stopped"
        textFormat: Text.PlainText
        font.pixelSize: row.paneFont.caption
        color: row.theme.palette.muted
    }
    Row {
        objectName: "footer"
        visible: row.layout.footer
        spacing: 8
        ChipButton {
            anchors.verticalCenter: parent.verticalCenter
            visible: row.layout.workspaceVersion
            theme: row.theme
            text: "Workspace updated"
            systemImage: "clock.arrow.circlepath"
            help: "Show this version in the Workspace history"
            onClicked: row.versionRequested(row.layout.commit)
        }
        SentAt {
            anchors.verticalCenter: parent.verticalCenter
            theme: row.theme
            paneFont: row.paneFont
            iso: row.message.createdAt
        }
        CopyButton {
            anchors.verticalCenter: parent.verticalCenter
            visible: row.layout.copy
            theme: row.theme
            text: row.message.text
            label: row.layout.copyLabel
        }
        IconButton {
            size: 24
            iconSize: 13
            anchors.verticalCenter: parent.verticalCenter
            visible: row.layout.replyButton
            theme: row.theme
            systemImage: "arrowshape.turn.up.left"
            label: row.layout.replyLabel
            onClicked: row.replyRequested()
        }
    }
}
