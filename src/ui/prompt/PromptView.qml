import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// A prompt in an agent's reply. While open it is a form: header, detail,
// code, the question area (one tap for a single approval, else a block per
// question and a Submit row), and the last failure. A dismissed question
// prompt keeps its form, read-only; any other closed prompt shrinks to one
// summary line and the notes kept beside it. Everything the user did lives
// in the store (through the model), so the list may destroy this view freely.
Item {
    id: view
    required property Themed theme
    required property message message
    required property promptPart prompt
    property PaneFont paneFont: TextStyle.base
    property OstrelStore store
    property LinkRouter router
    readonly property PromptViewModel viewModel: vm
    readonly property promptFace face: vm.face

    implicitHeight: face.form ? form.implicitHeight : summary.implicitHeight
    Accessible.role: Accessible.Grouping
    Accessible.name: prompt.title

    PromptViewModel {
        id: vm
        store: view.store
        message: view.message
        prompt: view.prompt
    }

    function washed(colour, alpha) {
        return Qt.rgba(colour.r, colour.g, colour.b, colour.a * alpha)
    }

    Rectangle {
        id: form
        objectName: "promptForm"
        visible: view.face.form
        width: view.width
        implicitHeight: formColumn.implicitHeight + 28
        height: implicitHeight
        radius: 12
        color: view.face.dismissedPlain ? view.theme.palette.surface : view.washed(view.theme.palette.accentWash, 0.55)
        border.width: view.face.dismissedPlain ? 1 : 1.5
        border.color: view.face.dismissedPlain ? view.theme.palette.lineSoft : view.washed(view.theme.palette.accent, 0.6)
        enabled: !vm.busy

        Column {
            id: formColumn
            x: 14
            y: 14
            width: form.width - 28
            spacing: 10

            Item {
                objectName: "promptHeader"
                width: parent.width
                implicitHeight: Math.max(title.implicitHeight, badge.visible ? badge.implicitHeight : 0)
                height: implicitHeight
                SymbolIcon {
                    id: icon
                    y: Math.max(0, (title.font.pixelSize * 1.3 - size) / 2)
                    symbol: view.face.icon
                    size: view.paneFont.headline
                    color: view.face.dismissedPlain ? view.theme.palette.muted : view.theme.palette.accent
                    Accessible.ignored: true
                }
                Text {
                    id: title
                    objectName: "promptTitle"
                    x: icon.width + 6
                    width: parent.width - x - (badge.visible ? badge.width + 8 : 0)
                    text: view.prompt.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: view.paneFont.headline
                    font.weight: Font.DemiBold
                    color: view.face.dismissedPlain ? view.theme.palette.muted : view.theme.palette.ink
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Rectangle {
                    id: badge
                    objectName: "dismissedBadge"
                    visible: view.face.dismissedPlain
                    anchors.right: parent.right
                    implicitWidth: badgeRow.implicitWidth + 16
                    implicitHeight: badgeRow.implicitHeight + 4
                    radius: height / 2
                    color: "transparent"
                    border.width: 1
                    border.color: view.theme.palette.line
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Dismissed"
                    Row {
                        id: badgeRow
                        x: 8
                        y: 2
                        spacing: 4
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "xmark"
                            size: view.paneFont.caption
                            color: view.theme.palette.muted
                            Accessible.ignored: true
                        }
                        Text {
                            text: "Dismissed"
                            textFormat: Text.PlainText
                            font.pixelSize: view.paneFont.caption
                            font.weight: Font.DemiBold
                            color: view.theme.palette.muted
                            Accessible.ignored: true
                        }
                    }
                }
            }
            Loader {
                objectName: "promptDetail"
                active: view.face.detail !== ""
                visible: active
                width: parent.width
                height: item ? item.implicitHeight : 0
                sourceComponent: MarkdownView {
                    theme: view.theme
                    paneFont: view.paneFont
                    router: view.router
                    text: view.face.detail
                    fill: true
                }
            }
            Rectangle {
                objectName: "promptCode"
                visible: view.face.code !== ""
                width: parent.width
                height: Math.min(codeText.implicitHeight, 240)
                radius: 8
                color: view.theme.palette.surface
                border.width: 1
                border.color: view.theme.palette.lineSoft
                clip: true
                Flickable {
                    anchors.fill: parent
                    contentWidth: codeText.implicitWidth
                    contentHeight: codeText.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                    ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }
                    TextEdit {
                        id: codeText
                        objectName: "promptCodeText"
                        padding: 10
                        text: view.face.code
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        font.family: "monospace"
                        font.pixelSize: view.paneFont.callout
                        color: view.theme.palette.ink
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }

            // One tap: the first question's options answer at once.
            Column {
                objectName: "oneTap"
                visible: view.face.oneTap && vm.oneTap.shown
                width: parent.width
                spacing: 10
                PlainText {
                    visible: vm.oneTap.questionText !== ""
                    width: parent.width
                    text: vm.oneTap.questionText
                    wrapMode: Text.Wrap
                    font.pixelSize: view.paneFont.subheadline
                    color: view.theme.palette.ink
                }
                PromptAnswerField {
                    objectName: "oneTapField"
                    visible: vm.oneTap.field.kind !== 0
                    width: parent.width
                    theme: view.theme
                    paneFont: view.paneFont
                    kind: Math.max(1, vm.oneTap.field.kind)
                    placeholder: vm.oneTap.field.placeholder
                    accessibleName: vm.oneTap.field.accessibleName
                    text: vm.revision, vm.typedText(vm.oneTap.questionId)
                    onEdited: (t) => vm.setTyped(vm.oneTap.questionId, t)
                }
                FlowLayout {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: vm.oneTap.options.length
                        delegate: PromptButton {
                            required property int index
                            readonly property optionRow entry: vm.oneTap.options[index]
                            objectName: "tap:" + entry.id
                            theme: view.theme
                            paneFont: view.paneFont
                            text: entry.label
                            description: entry.description
                            tone: entry.tone
                            destructive: entry.tone === 2
                            onClicked: vm.tapOption(vm.oneTap.questionId, entry.id)
                        }
                    }
                    ChipButton {
                        objectName: "dismissChip"
                        theme: view.theme
                        // As tall as the buttons beside it, in the pane's text size.
                        font.pixelSize: view.paneFont.footnote
                        topPadding: 7
                        bottomPadding: 7
                        text: "Dismiss"
                        help: "Close this without answering. Nothing picked or typed here is sent, and the agent carries on without it."
                        onClicked: vm.dismiss()
                    }
                }
            }

            // The list: a block per question, then Submit.
            Repeater {
                model: view.face.oneTap ? 0 : vm.blocks.length
                delegate: PromptQuestionBlock {
                    required property int index
                    readonly property questionBlock entry: vm.blocks[index]
                    objectName: "question:" + entry.id
                    width: formColumn.width
                    theme: view.theme
                    paneFont: view.paneFont
                    viewModel: vm
                    question: entry
                    readOnly: view.face.dismissedPlain
                }
            }
            FlowLayout {
                objectName: "submitRow"
                visible: !view.face.oneTap
                width: parent.width
                spacing: 8
                PromptButton {
                    objectName: "submit"
                    theme: view.theme
                    paneFont: view.paneFont
                    text: view.face.submitTitle
                    tone: 1
                    enabled: vm.submitEnabled
                    onClicked: vm.submit()
                }
                ChipButton {
                    objectName: "dismissChip"
                    visible: view.face.dismissChip
                    theme: view.theme
                    font.pixelSize: view.paneFont.footnote
                    topPadding: 7
                    bottomPadding: 7
                    text: "Dismiss"
                    help: "Close this without answering. Nothing picked or typed here is sent, and the agent carries on without it."
                    onClicked: vm.dismiss()
                }
            }
            PlainText {
                objectName: "secretFootnote"
                visible: view.face.footnote && !view.face.oneTap
                width: parent.width
                text: "Saved in Ostrel on your computer. It never appears in the chat."
                wrapMode: Text.Wrap
                font.pixelSize: view.paneFont.caption
                color: view.theme.palette.muted
            }
            Notice {
                objectName: "promptError"
                visible: vm.error !== ""
                width: parent.width
                theme: view.theme
                text: vm.error
                ok: false
            }
        }
    }

    Column {
        id: summary
        objectName: "promptSummary"
        visible: !view.face.form
        width: view.width
        spacing: 6

        Rectangle {
            width: parent.width
            implicitHeight: summaryLine.implicitHeight + 16
            height: implicitHeight
            radius: 10
            color: view.theme.palette.surface
            border.width: 1
            border.color: view.theme.palette.lineSoft
            Accessible.role: Accessible.StaticText
            Accessible.name: PromptRules.summaryAccessibleName(view.prompt.title, view.face.summaryText)

            SymbolIcon {
                id: summaryIcon
                x: 12
                y: 8 + Math.max(0, (view.paneFont.footnote * 1.3 - size) / 2)
                symbol: view.face.summarySymbol
                size: view.paneFont.footnote + 1
                color: view.theme.palette[view.face.summaryColor]
                Accessible.ignored: true
            }
            FlowLayout {
                id: summaryLine
                x: summaryIcon.x + summaryIcon.width + 8
                y: 8
                width: parent.width - x - 12
                spacing: Math.round(view.paneFont.footnote * 0.6)
                Text {
                    objectName: "summaryTitle"
                    text: view.prompt.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: view.paneFont.footnote
                    font.weight: Font.Medium
                    color: view.theme.palette.ink
                    Accessible.ignored: true
                }
                Text {
                    objectName: "summaryText"
                    // The separator leads the summary, so a row never ends in it.
                    visible: text !== ""
                    text: PromptRules.summaryTail(view.face.summaryText)
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: view.paneFont.footnote
                    color: view.theme.palette.muted
                    Accessible.ignored: true
                }
            }
        }
        Repeater {
            model: view.face.form ? 0 : vm.keptNotes.length
            delegate: NoteBox {
                required property int index
                readonly property keptNote entry: vm.keptNotes[index]
                objectName: "kept:" + entry.questionId
                width: summary.width
                theme: view.theme
                paneFont: view.paneFont
                viewModel: vm
                questionId: entry.questionId
                kept: true
                text: vm.revision, vm.keptText(entry.questionId)
                onEdited: (t) => vm.setKeptText(entry.questionId, t)
            }
        }
    }
}
