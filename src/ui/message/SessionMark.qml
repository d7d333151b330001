import QtQuick
import Ostrel.Core
import Ostrel.Ui

// Where a new session began: a divider labelled "New session" and the time,
// the handoff notes in a box that folds, and a sentence for a blank start or
// for notes that failed. While the notes are written they stream in.
Column {
    id: mark
    required property Themed theme
    required property message message
    required property agent agent
    property LinkRouter router
    // The chat pane's text size.
    property PaneFont paneFont: TextStyle.base
    // Where the fold is kept so that it outlasts the row; without it, `open`.
    property MessageFolds folds
    property bool open: false
    property bool matched: false
    readonly property bool opened: folds ? folds.open[message.id + "/session"] === true : open
    readonly property sessionMarkLayout layout: MessageRules.sessionMark(message, agent.name, opened, matched)
    function toggleOpen() {
        if (folds)
            folds.setOpen(message.id, "session", !opened)
        else
            open = !open
    }

    spacing: 6
    Accessible.role: Accessible.Grouping
    Accessible.name: "New session"

    Item {
        width: parent.width
        height: label.implicitHeight
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, (parent.width - label.width) / 2 - 10)
            height: 1
            color: mark.theme.palette.line
        }
        Row {
            id: label
            objectName: "markLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: mark.layout.writing ? 6 : 5
            BrailleSpinner {
                visible: mark.layout.writing
                theme: mark.theme
                paneFont: mark.paneFont
                style: PaneFont.Caption
            }
            PlainText {
                id: labelText
                text: mark.layout.label
                elide: Text.ElideRight
                font.pixelSize: mark.paneFont.caption
                color: mark.theme.palette.muted
                ToolTipArea {
                    anchors.fill: parent
                    text: mark.layout.help
                }
            }
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            width: Math.max(0, (parent.width - label.width) / 2 - 10)
            height: 1
            color: mark.theme.palette.line
        }
    }
    Rectangle {
        objectName: "notesBox"
        visible: mark.layout.box
        width: parent.width
        implicitHeight: notes.implicitHeight + 16
        height: implicitHeight
        radius: 10
        color: mark.theme.palette.surface
        border.width: 1
        border.color: mark.theme.palette.lineSoft
        Column {
            id: notes
            x: 12
            y: 8
            width: parent.width - 24
            spacing: 8
            MouseArea {
                objectName: "notesToggle"
                visible: mark.layout.toggle
                enabled: mark.layout.toggleEnabled
                width: parent.width
                height: toggleRow.implicitHeight
                cursorShape: Qt.PointingHandCursor
                Accessible.role: Accessible.Button
                Accessible.name: "Handoff notes"
                Accessible.description: mark.layout.toggleHint
                Accessible.onPressAction: mark.toggleOpen()
                onClicked: mark.toggleOpen()
                Row {
                    id: toggleRow
                    spacing: 4
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "chevron.right"
                        size: 10
                        rotation: mark.layout.notesShown ? 90 : 0
                        color: mark.theme.palette.muted
                    }
                    Text {
                        text: "Handoff notes"
                        textFormat: Text.PlainText
                        font.pixelSize: mark.paneFont.caption
                        color: mark.theme.palette.muted
                    }
                }
            }
            Loader {
                width: parent.width
                height: item ? item.implicitHeight : 0
                active: mark.layout.box && mark.layout.notesShown
                visible: active
                sourceComponent: MarkdownView {
                    theme: mark.theme
                    paneFont: mark.paneFont
                    textSize: mark.paneFont.callout
                    router: mark.router
                    text: mark.message.text
                    fill: true
                }
            }
        }
    }
    PlainText {
        objectName: "markSentence"
        visible: mark.layout.sentence !== ""
        width: parent.width
        text: mark.layout.sentence
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: mark.paneFont.caption
        color: mark.theme.palette.muted
    }
}
