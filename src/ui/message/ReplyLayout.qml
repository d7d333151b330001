import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// The layout of an agent's reply: flush with the leading edge, the quote and
// the activity above the body, then the thinking dots, the error, Retry and
// the footer with the time, Copy and Reply. The parts a reply seldom shows
// are made only while they show.
Column {
    objectName: "replyLayout"
    required property MessageRowBase row
    width: row.width
    spacing: 8
    Loader {
        active: row.layout.quote
        visible: active
        sourceComponent: QuoteView {
            theme: row.theme
            paneFont: row.paneFont
            author: row.layout.quoteAuthor
            preview: row.layout.quotePreview
            quoteId: row.layout.quoteId
            onJump: id => row.jumpRequested(id)
        }
    }
    Loader {
        objectName: "activityAbove"
        width: parent.width
        height: item ? item.implicitHeight : 0
        active: row.layout.activityAbove
        visible: active
        sourceComponent: activity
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
                source: row.textSource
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
    Loader {
        objectName: "activityBelow"
        width: parent.width
        height: item ? item.implicitHeight : 0
        active: row.layout.activityBelow
        visible: active
        sourceComponent: activity
    }
    Component {
        id: activity
        ActivityList {
            visible: true
            theme: row.theme
            paneFont: row.paneFont
            message: row.message
            folds: row.store ? row.store.folds : null
        }
    }
    Loader {
        objectName: "thinking"
        // Whether the dots pulse: a running animation keeps the window redrawing.
        readonly property bool running: item !== null && item.running
        active: row.layout.thinking
        visible: active
        sourceComponent: ThinkingDots {
            theme: row.theme
        }
    }
    // The error notice, Retry and "Stopped": made together, and only while
    // one of them shows.
    Loader {
        width: parent.width
        height: item ? item.implicitHeight : 0
        active: row.layout.replyNotes
        visible: active
        sourceComponent: Column {
            spacing: 8
            Notice {
                visible: row.layout.errorNotice !== ""
                width: Math.min(parent.width, 520)
                theme: row.theme
                text: row.layout.errorNotice
                ok: false
            }
            Loader {
                active: row.layout.retry
                visible: active
                sourceComponent: ChipButton {
                    theme: row.theme
                    text: "Retry"
                    systemImage: "arrow.counterclockwise"
                    onClicked: row.retryRequested()
                }
            }
            PlainText {
                visible: row.layout.stopped
                text: "Stopped"
                font.pixelSize: row.paneFont.caption
                color: row.theme.palette.muted
            }
        }
    }
    Row {
        objectName: "footer"
        visible: row.layout.footer
        spacing: 8
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            active: row.layout.workspaceVersion
            visible: active
            sourceComponent: ChipButton {
                theme: row.theme
                text: "Workspace updated"
                systemImage: "clock.arrow.circlepath"
                help: "Show this version in the Workspace history"
                onClicked: row.versionRequested(row.layout.commit)
            }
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
            // Read only while it shows: it hides while a reply streams.
            text: row.layout.copy ? row.textSource.text : ""
            label: row.layout.copyLabel
        }
        SymbolButton {
            anchors.verticalCenter: parent.verticalCenter
            visible: row.layout.replyButton
            theme: row.theme
            systemImage: "arrowshape.turn.up.left"
            label: row.layout.replyLabel
            onClicked: row.replyRequested()
        }
    }
}
