import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

Item {
    id: scene
    width: 640
    height: 1400

    Themed {
        id: appTheme
    }

    // A chat as the chat pane lists it: one reply body per message, made and
    // destroyed as the list scrolls.
    Component {
        id: chatComponent
        ListView {
            id: chat
            required property OstrelStore store
            readonly property PaneFont paneFont: PaneFont {}
            width: 600
            height: 600
            spacing: 16
            cacheBuffer: 0
            currentIndex: -1 // a current item would never be destroyed
            model: store.chats.thread("a1")
            delegate: ReplyBody {
                objectName: "row:" + message.id
                width: chat.width
                theme: appTheme
                store: chat.store
                paneFont: chat.paneFont
            }
        }
    }
    Component {
        id: promptComponent
        PromptView {
            width: 600
            theme: appTheme
        }
    }

    function option(id, label, extra) {
        return Object.assign({ id: id, label: label }, extra || {})
    }
    function question(id, text, extra) {
        return Object.assign({ id: id, question: text, options: [] }, extra || {})
    }
    function prompt(id, kind, questions, extra) {
        return Object.assign({ id: id, kind: kind, source: "agent", title: "Deploy the site?", questions: questions,
                               state: "open" }, extra || {})
    }
    readonly property var listPrompt: prompt("p1", "question", [
        question("where", "Where should it go?", { options: [option("staging", "Staging"), option("live", "Live", { tone: "danger" })] }),
        question("when", "When?", { text: true, optional: true })
    ], { detail: "The **build** passed.", code: "make deploy" })

ViewTestCase {
    id: testCase
    name: "Prompts"
    when: windowShown

    // Prompts re-measure their text when the pane's text size or width
    // changes; a measure that feeds back into itself is a fault.
    function init() {
        failOnWarning(/Binding loop detected/)
    }

    function rowOf(chat, id) {
        for (let i = 0; i < chat.contentItem.children.length; ++i) {
            const row = chat.contentItem.children[i]
            if (row.objectName === "row:" + id)
                return row
        }
        return null
    }

    function test_picksSurviveScrollingAway() {
        const store = TestPrompts.store([scene.listPrompt], 30, 0)
        const chat = createTemporaryObject(chatComponent, scene, { store: store })
        TestWait.forFrame(chat)
        let row = rowOf(chat, "mp")
        verify(row)
        mouseClick(findChild(row, "option:live"))
        tryCompare(findChild(row, "option:live"), "picked", true)
        compare(findChild(row, "option:live").symbol, "largecircle.fill.circle")

        chat.positionViewAtEnd()
        tryVerify(() => rowOf(chat, "mp") === null, 5000, "the prompt's row is destroyed")
        chat.positionViewAtBeginning()
        tryVerify(() => rowOf(chat, "mp") !== null)
        row = rowOf(chat, "mp")
        compare(findChild(row, "option:live").picked, true)
        compare(findChild(row, "option:staging").picked, false)
        // The list layout ignores an option's own tone until it is picked.
        compare(findChild(row, "option:staging").tone, 0)
        compare(findChild(row, "option:live").tone, 1)
    }

    function test_answerReachesTheServerAndShowsTheSummary() {
        const store = TestPrompts.store([scene.listPrompt])
        const chat = createTemporaryObject(chatComponent, scene, { store: store })
        TestWait.forFrame(chat)
        const row = rowOf(chat, "mp")
        const submit = findChild(row, "submit")
        compare(submit.enabled, false)
        mouseClick(findChild(row, "option:staging"))
        tryCompare(submit, "enabled", true)
        const when = findChild(row, "field:when")
        const area = findChild(when, "answerArea")
        area.forceActiveFocus()
        keyClick(Qt.Key_N)
        keyClick(Qt.Key_O)
        keyClick(Qt.Key_W)
        mouseClick(submit)
        mouseClick(submit)
        tryCompare(findChild(row, "promptSummary"), "visible", true)
        compare(TestPrompts.answerBodies(),
                ['{"answers":{"when":{"options":[],"text":"now"},"where":{"options":["staging"]}}}'])
        compare(findChild(row, "summaryText").text, "·  Where should it go?: Staging · When?: “now”")
        grabImage(chat).save(TestEnvironments.screenshotPath("prompt-answered.png"))
    }

    function test_paneTextScaleSizesThePrompt() {
        const store = TestPrompts.store([scene.listPrompt])
        const chat = createTemporaryObject(chatComponent, scene, { store: store })
        TestWait.forFrame(chat)
        const row = rowOf(chat, "mp")
        const detail = findChild(findChild(row, "promptDetail").item, "block0").item
        const texts = [findChild(row, "promptTitle"), detail, findChild(findChild(row, "question:where"), "questionText"),
                       findChild(row, "option:live"), findChild(row, "promptCodeText"),
                       findChild(findChild(row, "field:when"), "answerArea")]
        const sizes = () => texts.map(t => t.font.pixelSize)
        const font = chat.paneFont
        const before = sizes()
        compare(before, [font.headline, font.body, font.subheadline, font.footnote, font.callout, font.callout])
        const height = row.implicitHeight

        // Dismiss stands as tall as Submit beside it, on the same line.
        const submit = findChild(row, "submit")
        const dismiss = findChild(findChild(row, "submitRow"), "dismissChip")
        compare(dismiss.height, submit.height)
        compare(dismiss.y, submit.y)
        compare(dismiss.font.pixelSize, font.footnote)

        font.scale = 2
        compare(sizes(), before.map(size => size * 2))
        tryVerify(() => row.implicitHeight > height * 1.3, 2000, "the prompt grows with its text")
        TestWait.forFrame(chat)
        grabImage(row).save(TestEnvironments.screenshotPath("prompt-text-scale-2.png"))
    }

    function test_secretIsMaskedSentOnReturnAndNotKept() {
        const secret = prompt("k1", "secret", [question("token", "API token", { secret: true })], { title: "Paste the token" })
        const store = TestPrompts.store([secret])
        const chat = createTemporaryObject(chatComponent, scene, { store: store })
        TestWait.forFrame(chat)
        const row = rowOf(chat, "mp")
        verify(findChild(row, "secretFootnote").visible)
        compare(findChild(row, "submit").text, "Save")
        const input = findChild(row, "secretInput")
        compare(input.echoMode, TextInput.Password)
        verify(input.inputMethodHints & Qt.ImhSensitiveData)
        const eye = findChild(row, "secretEye")
        compare(eye.Accessible.name, "Show the value")
        input.forceActiveFocus()
        keyClick(Qt.Key_X)
        keyClick(Qt.Key_7)
        mouseClick(eye)
        compare(input.echoMode, TextInput.Normal)
        compare(eye.Accessible.name, "Hide the value")
        mouseClick(eye)
        compare(input.echoMode, TextInput.Password)
        compare(input.text, "x7")
        grabImage(row).save(TestEnvironments.screenshotPath("prompt-secret.png"))

        input.forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryCompare(findChild(row, "promptSummary"), "visible", true)
        compare(TestPrompts.answerBodies(), ['{"answers":{"token":{"options":[],"text":"x7"}}}'])
        compare(findChild(row, "summaryText").text, "·  Saved")
        verify(!TestPrompts.preferencesHold("x7"))
    }

    function test_oneTapAnswersAtOnce() {
        const approval = prompt("a1", "approval", [question("go", "Deploy the site?", { text: true, options: [
            option("yes", "Deploy", { tone: "primary" }), option("no", "Stop", { tone: "danger" })] })])
        const store = TestPrompts.store([approval])
        const chat = createTemporaryObject(chatComponent, scene, { store: store })
        TestWait.forFrame(chat)
        const row = rowOf(chat, "mp")
        verify(findChild(row, "oneTap").visible)
        verify(!findChild(row, "submitRow").visible)
        const stop = findChild(row, "tap:no")
        compare(stop.tone, 2)
        // A button takes its label's whole width, padding included.
        const stopText = findChild(stop, "optionText")
        verify(stop.width >= stopText.implicitWidth + 24, "the button holds its label")
        compare(stopText.width, stopText.implicitWidth)
        compare(stop.Accessible.description, "Destructive")
        findChild(findChild(row, "oneTapField"), "answerArea").forceActiveFocus()
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_Space)
        grabImage(row).save(TestEnvironments.screenshotPath("prompt-one-tap.png"))
        mouseClick(stop)
        tryCompare(findChild(row, "promptSummary"), "visible", true)
        compare(TestPrompts.answerBodies(), ['{"answers":{"go":{"options":["no"],"text":"a"}}}'])
    }

    function test_noteBoxFeedbackAndKeptNote() {
        const store = TestPrompts.store([prompt("n1", "question", [question("pick", "Which colour?", {
            text: false, options: [option("red", "Red"), option("blue", "Blue", { description: "The calm one" })] })])])
        const chat = createTemporaryObject(chatComponent, scene, { store: store })
        TestWait.forFrame(chat)
        const row = rowOf(chat, "mp")
        const note = findChild(row, "note:pick")
        verify(note.visible)
        verify(!findChild(row, "field:pick").visible)
        const put = findChild(note, "putInMessageBox")
        compare(put.enabled, false)
        verify(put.opacity >= 0.45 && put.opacity < 1, put.opacity)
        const area = findChild(findChild(note, "noteField"), "answerArea")
        area.forceActiveFocus()
        keyClick(Qt.Key_H)
        keyClick(Qt.Key_I)
        compare(put.opacity, 1)
        compare(findChild(note, "discardNote").visible, false)

        store.composer.setDraft("a1", " ")
        mouseClick(put)
        compare(findChild(note, "noteFeedback").text, "The message box is in use, so the note stays here. Copy it instead.")
        compare(note.text, "hi")
        mouseClick(findChild(note, "copyNote"))
        compare(findChild(note, "noteFeedback").text, "Copied. The note stays here.")
        compare(TestShell.clipboardText(), "About “Which colour?”: hi")
        area.forceActiveFocus()
        area.cursorPosition = area.length
        keyClick(Qt.Key_Exclam)
        compare(findChild(note, "noteFeedback").visible, false)
        grabImage(row).save(TestEnvironments.screenshotPath("prompt-note.png"))

        mouseClick(findChild(row, "option:blue"))
        mouseClick(findChild(row, "submit"))
        tryCompare(findChild(row, "promptSummary"), "visible", true)
        compare(TestPrompts.answerBodies(), ['{"answers":{"pick":{"options":["blue"]}}}'])
        const kept = findChild(row, "kept:pick")
        verify(kept)
        compare(kept.text, "hi!")
        verify(findChild(kept, "discardNote").visible)
        grabImage(row).save(TestEnvironments.screenshotPath("prompt-kept-note.png"))
        store.composer.setDraft("a1", "")
        mouseClick(findChild(kept, "putInMessageBox"))
        compare(store.composer.drafts["a1"], "About “Which colour?”: hi!")
        tryVerify(() => findChild(row, "kept:pick") === null, 2000, "the emptied note goes")
    }

    function test_dismissedQuestionKeepsAReadOnlyForm() {
        const store = TestPrompts.store([prompt("d1", "question", [
            question("pick", "Which?", { options: [option("a", "A")] }), question("why", "Why?")], { state: "dismissed" })])
        const chat = createTemporaryObject(chatComponent, scene, { store: store })
        TestWait.forFrame(chat)
        const row = rowOf(chat, "mp")
        verify(findChild(row, "promptForm").visible)
        verify(findChild(row, "dismissedBadge").visible)
        compare(findChild(row, "submit").enabled, false)
        let chips = 0
        const submitRow = findChild(row, "submitRow")
        for (let i = 0; i < submitRow.children.length; ++i)
            if (submitRow.children[i].objectName === "dismissChip" && submitRow.children[i].visible)
                ++chips
        compare(chips, 0)
        compare(findChild(row, "field:why").enabled, false)
        grabImage(row).save(TestEnvironments.screenshotPath("prompt-dismissed.png"))
    }

    // An option's label is as wide as its longest line unwrapped, label or
    // description; given less, both wrap inside it.
    function test_optionLabelMeasuresItsLongestLine() {
        for (const [text, description, longest, from] of [
                 ["Stage\nThen go live on every server", "", "Then go live on every server", "optionText"],
                 ["Red", "The calm one\nand the loudest of all the colours", "and the loudest of all the colours", "optionDescription"],
                 ["One line only", "", "One line only", "optionText"]]) {
            const label = createTemporaryObject(optionLabelComponent, scene, { text: text, description: description })
            const part = findChild(label, from)
            const line = createTemporaryObject(lineComponent, scene, { text: longest, font: part.font })
            compare(label.implicitWidth, Math.ceil(line.implicitWidth), longest)
            label.width = label.implicitWidth + 40
            compare(part.width, line.implicitWidth, longest)
            label.width = label.implicitWidth / 2
            compare(part.width, label.width, longest)
            verify(part.lineCount > part.text.split("\n").length, longest)
        }
    }

    // An option longer than the card wraps inside it, stacked (options with
    // descriptions) or flowing.
    function test_longOptionsWrapInsideTheCard() {
        const lengthy = "Deploy to every region at once and keep the old release running beside it until "
                     + "the checks have passed everywhere"
        const store = TestPrompts.store([prompt("p1", "question", [
            question("how", "How?", { options: [option("all", lengthy, { description: "The careful way" }),
                                                option("one", "One")] }),
            question("where", "Where?", { options: [option("wide", lengthy), option("here", "Here")] })
        ])])
        const chat = createTemporaryObject(chatComponent, scene, { store: store })
        TestWait.forFrame(chat)
        const row = rowOf(chat, "mp")
        for (const [questionId, optionId] of [["how", "all"], ["where", "wide"]]) {
            const block = findChild(row, "question:" + questionId)
            const button = findChild(block, "option:" + optionId)
            const right = button.mapToItem(block, button.width, 0).x
            verify(right <= block.width + 0.5, optionId + " ends at " + right + " in a block of " + block.width)
            const text = findChild(button, "optionText")
            verify(text.lineCount > 1, optionId + " does not wrap")
            verify(button.height >= text.height, optionId + " is shorter than its text")
        }
        grabImage(chat).save(TestEnvironments.screenshotPath("prompt-long-options.png"))
    }

    function test_flowLayoutWrapsAndReMeasures() {
        const flow = createTemporaryObject(flowComponent, scene)
        TestWait.forFrame(flow)
        compare(flow.rowCount, 2)
        const wrapped = flow.children[1]
        compare(wrapped.width, 200)
        verify(wrapped.height > wrapped.font.pixelSize * 2, "the wrapped text wraps at the full width")
        compare(flow.children[0].y, 0)
        compare(wrapped.y, flow.children[0].height + 8)
        compare(flow.implicitHeight, flow.children[0].height + 8 + wrapped.height)
        const empty = createTemporaryObject(emptyFlow, scene)
        compare(empty.implicitWidth, 0)
        compare(empty.implicitHeight, 0)
    }
}
    Component {
        id: flowComponent
        FlowLayout {
            width: 200
            spacing: 8
            Text { text: "Short"; textFormat: Text.PlainText }
            Text {
                text: "A sentence far too wrapped for one row of two hundred pixels, so it wraps."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
        }
    }
    Component {
        id: optionLabelComponent
        OptionLabel {
            font.pixelSize: 13
        }
    }
    Component {
        id: lineComponent
        Text {
            textFormat: Text.PlainText
        }
    }
    Component {
        id: emptyFlow
        FlowLayout {
            spacing: 8
        }
    }
}
