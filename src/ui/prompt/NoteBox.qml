import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// A private note about one question of a prompt: never sent with the answer.
// It can be put into the agent's message box (only while that is empty),
// copied, or, once kept under a closed prompt, discarded. The note's text
// lives where the parent keeps it; edits go out through `edited`.
Rectangle {
    id: box
    required property Themed theme
    required property PromptViewModel viewModel
    required property string questionId
    property PaneFont paneFont: TextStyle.base
    property bool kept: false
    property string text
    property string said
    signal edited(string text)

    readonly property bool empty: PromptRules.noteIsEmpty(text)
    readonly property real buttonOpacity: PromptRules.noteButtonOpacity(theme.palette, empty, enabled)

    implicitHeight: column.implicitHeight + 16
    radius: 8
    color: "transparent"
    border.width: 1
    border.color: theme.palette.line
    Accessible.role: Accessible.Grouping
    Accessible.name: caption.text

    Column {
        id: column
        x: 8
        y: 8
        width: box.width - 16
        spacing: 6

        Text {
            id: caption
            width: parent.width
            text: box.viewModel.noteCaption(box.kept, box.questionId)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: box.paneFont.caption
            color: box.theme.palette.muted
        }
        PromptAnswerField {
            objectName: "noteField"
            width: parent.width
            theme: box.theme
            paneFont: box.paneFont
            kind: 1
            text: box.text
            placeholder: PromptRules.notePlaceholder(box.enabled)
            accessibleName: box.viewModel.noteAccessibleName(box.questionId)
            onEdited: (t) => {
                box.said = ""
                box.edited(t)
            }
        }
        FlowLayout {
            width: parent.width
            spacing: 8
            ChipButton {
                objectName: "putInMessageBox"
                theme: box.theme
                text: "Put in message box"
                help: "Puts the note in the message box below. It is not sent until you send it."
                enabled: !box.empty
                opacity: box.buttonOpacity
                onClicked: {
                    const done = box.viewModel.putInMessageBox(box.questionId, box.text)
                    if (done)
                        box.edited("")
                    box.said = PromptRules.putFeedback(done)
                }
            }
            ChipButton {
                objectName: "copyNote"
                theme: box.theme
                text: "Copy"
                enabled: !box.empty
                opacity: box.buttonOpacity
                onClicked: box.said = box.viewModel.copyNote(box.questionId, box.text)
            }
            ChipButton {
                objectName: "discardNote"
                visible: box.kept
                theme: box.theme
                text: "Discard"
                onClicked: box.edited("")
            }
        }
        Text {
            objectName: "noteFeedback"
            visible: box.said !== ""
            width: parent.width
            text: box.said
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: box.paneFont.caption
            color: box.theme.palette.muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
