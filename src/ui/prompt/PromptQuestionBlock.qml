import QtQuick
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// One question of a prompt's list layout: its text, its options to pick and
// unpick, a private note box and a typed-answer field, as its block says.
// Picks, texts and notes are read from the prompt's model as they change.
Column {
    id: block
    required property Themed theme
    required property PromptViewModel viewModel
    required property questionBlock question
    property PaneFont paneFont: TextStyle.base
    property bool readOnly: false

    spacing: 6

    Row {
        visible: block.question.showsText
        width: parent.width
        spacing: 4
        TextEdit {
            id: questionText
            objectName: "questionText"
            width: Math.min(implicitWidth, block.width - (optionalMark.visible ? optionalMark.width + 4 : 0))
            text: block.question.question
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pixelSize: block.paneFont.subheadline
            font.weight: Font.Medium
            font.family: block.question.monospaced ? "monospace" : Qt.application.font.family
            color: block.theme.palette.ink
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        PlainText {
            id: optionalMark
            visible: block.question.optional
            anchors.verticalCenter: questionText.verticalCenter
            text: "Optional"
            font.pixelSize: block.paneFont.caption
            color: block.theme.palette.muted
        }
    }
    Loader {
        objectName: "options"
        active: block.question.options.length > 0
        visible: active
        width: parent.width
        height: item ? item.implicitHeight : 0
        enabled: !block.readOnly
        sourceComponent: block.question.stacked ? stackedOptions : flowingOptions
        Accessible.role: Accessible.Grouping
        Accessible.name: block.question.question
    }
    // One option a row, each as wide as its label up to the block's width;
    // a longer label wraps within it.
    Component {
        id: stackedOptions
        ColumnLayout {
            spacing: 6
            Repeater {
                model: block.question.options.length
                delegate: optionButton
            }
        }
    }
    Component {
        id: flowingOptions
        FlowLayout {
            spacing: 8
            Repeater {
                model: block.question.options.length
                delegate: optionButton
            }
        }
    }
    Component {
        id: optionButton
        PromptButton {
            required property int index
            readonly property optionRow entry: block.question.options[index]
            objectName: "option:" + entry.id
            // Stacked: as wide as its label, at most the block's width.
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            theme: block.theme
            paneFont: block.paneFont
            text: entry.label
            description: entry.description
            picked: block.viewModel.revision, block.viewModel.isPicked(block.question.id, entry.id)
            symbol: block.viewModel.revision, block.viewModel.optionSymbol(block.question.id, entry.id)
            tone: picked ? 1 : 0
            onClicked: block.viewModel.toggle(block.question.id, entry.id)
        }
    }
    NoteBox {
        objectName: "note:" + block.question.id
        visible: block.question.note
        width: parent.width
        theme: block.theme
        paneFont: block.paneFont
        viewModel: block.viewModel
        questionId: block.question.id
        enabled: !block.readOnly
        text: block.viewModel.revision, block.viewModel.note(block.question.id)
        onEdited: (t) => block.viewModel.setNote(block.question.id, t)
    }
    PromptAnswerField {
        objectName: "field:" + block.question.id
        visible: block.question.field.kind !== 0
        width: parent.width
        theme: block.theme
        paneFont: block.paneFont
        kind: block.question.field.kind
        placeholder: block.question.field.placeholder
        accessibleName: block.question.field.accessibleName
        enabled: !block.readOnly
        text: block.viewModel.revision, block.viewModel.typedText(block.question.id)
        returnSends: block.viewModel.returnSends(block.question.id)
        onEdited: (t) => block.viewModel.setTyped(block.question.id, t)
        onReturned: block.viewModel.submitOnReturn(block.question.id)
    }
}
