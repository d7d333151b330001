import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

Item {
    id: scene
    width: 760
    height: 1800

    Themed {
        id: appTheme
    }
    LinkRouter {
        id: linkRouter
        opensDesktop: false
    }
    SignalSpy {
        id: desktopLinks
        target: linkRouter
        signalName: "desktopLinkRequested"
    }
    SignalSpy {
        id: refusedLinks
        target: linkRouter
        signalName: "linkRefused"
    }
    SignalSpy {
        id: pictureLinks
        target: linkRouter
        signalName: "pictureLinkRequested"
    }

    Component {
        id: markdownComponent
        MarkdownView {
            width: 600
            theme: appTheme
            router: linkRouter
        }
    }
    Component {
        id: rowComponent
        MessageRow {
            width: 600
            theme: appTheme
            router: linkRouter
        }
    }

    readonly property string everyBlock: "# Plan\n- one\n  - two\n| a | b |\n|---|---|\n| 1 | 2 |\n> quoted\n---\n```js\nlet x = 1\n```"

ViewTestCase {
    id: testCase
    name: "Messages"
    when: windowShown

    function init() {
        // Away from where the views are made: text under the pointer turns selectable.
        mouseMove(scene, scene.width - 1, scene.height - 1)
        desktopLinks.clear()
        refusedLinks.clear()
        pictureLinks.clear()
    }

    function blockItem(view, i) {
        const loader = findChild(view, "block" + i)
        verify(loader, "block " + i)
        return loader.item
    }

    // The text of the list item `i` of block `b` (0 when not given).
    function listText(view, i, b) {
        const list = blockItem(view, b || 0)
        const items = []
        for (let c = 0; c < list.children.length; ++c) {
            if (list.children[c].objectName === "listItem")
                items.push(list.children[c])
        }
        return items[i]
    }

    // The selectable code of code block `b`: drawn code becomes selectable
    // when the pointer comes over it.
    function codeText(view, b) {
        const drawn = findChild(blockItem(view, b), "codeDrawn")
        verify(drawn, "drawn code")
        if (drawn.textItem === null) {
            mouseMove(drawn, 4, drawn.height / 2)
            tryVerify(() => drawn.textItem !== null, 2000, "code under the pointer")
        }
        return findChild(blockItem(view, b), "codeText")
    }

    // The selectable text of block `i`: a drawn text becomes one when the
    // pointer comes over it.
    function liveItem(view, i) {
        const item = blockItem(view, i)
        if (item.formatter === undefined && item.textItem !== undefined) {
            mouseMove(item, 4, item.height / 2)
            tryVerify(() => blockItem(view, i).formatter !== undefined, 2000, "text under the pointer")
        }
        return blockItem(view, i)
    }

    // The centre of the first character of `text` inside an InlineText.
    function pointOf(inline, text) {
        const at = inline.plainText.indexOf(text)
        verify(at >= 0, text)
        const r = inline.positionToRectangle(at + 1)
        return Qt.point(r.x + 1, r.y + r.height / 2)
    }

    function test_blocksInOrder() {
        const view = createTemporaryObject(markdownComponent, scene, { text: scene.everyBlock })
        compare(view.document.count, 6)
        const names = []
        for (let i = 0; i < 6; ++i)
            names.push(blockItem(view, i).objectName)
        compare(names, ["heading", "list", "table", "quote", "rule", "code"])
        compare(blockItem(view, 0).plainText, "Plan")
        compare(blockItem(view, 0).Accessible.role, Accessible.Heading)
        compare(codeText(view, 5).text, "let x = 1")
        compare(findChild(blockItem(view, 5), "codeLabel").text, "js")
    }

    // Numbers stand right-aligned in one column: "10." ends where "9." does,
    // and the items' texts start at one place.
    function test_orderedListNumbersShareAColumn() {
        let text = ""
        for (let i = 1; i <= 10; ++i)
            text += i + ". item " + i + "\n"
        const view = createTemporaryObject(markdownComponent, scene, { text: text })
        const list = blockItem(view, 0)
        compare(list.objectName, "list")
        const items = []
        for (let i = 0; i < list.children.length; ++i) {
            if (list.children[i].objectName === "listItem")
                items.push(list.children[i])
        }
        compare(items.length, 10)
        TestWait.forFrame(view)
        const ends = items.map(item => item.markerEnd)
        const starts = items.map(item => item.leftPadding)
        for (let i = 1; i < 10; ++i) {
            compare(ends[i], ends[0], "marker " + (i + 1))
            compare(starts[i], starts[0], "text " + (i + 1))
        }
        verify(items[9].markerWidth > items[8].markerWidth)
        verify(ends[0] >= items[9].markerWidth, "the widest marker fits its column")
        verify(starts[0] > ends[0])
        // The marker stays beside the selectable text.
        const live = listText(view, 9)
        mouseMove(live, live.width - 4, live.height / 2)
        tryVerify(() => live.textItem !== null, 2000, "text under the pointer")
        compare(live.textItem.x, starts[9])
        TestWait.forFrame(view)
        grabImage(view).save(TestShell.pictureFolder + "/message-ordered-list.png")
    }

    function test_streamedTextKeepsEarlierBlocks() {
        const view = createTemporaryObject(markdownComponent, scene, { text: "# Title\n\nfirst" })
        const heading = blockItem(view, 0)
        view.text = "# Title\n\nfirst words\n\n- item"
        compare(view.document.count, 3)
        verify(blockItem(view, 0) === heading, "the unchanged heading keeps its view")
        compare(blockItem(view, 1).plainText, "first words")
    }

    function test_linksReachTheRouter() {
        const view = createTemporaryObject(markdownComponent, scene,
                                           { text: "see [the site](https://example.com/x) or [this](javascript:alert(1)) or ![a plot](out/plot.png)" })
        const inline = liveItem(view, 0)
        compare(inline.plainText, "see the site or this or a plot")

        let p = pointOf(inline, "the site")
        mouseClick(inline, p.x, p.y)
        compare(desktopLinks.count, 1)
        compare(desktopLinks.signalArguments[0][0], "https://example.com/x")

        p = pointOf(inline, "this")
        mouseClick(inline, p.x, p.y)
        compare(refusedLinks.count, 1)
        compare(desktopLinks.count, 1)

        p = pointOf(inline, "a plot")
        mouseClick(inline, p.x, p.y)
        compare(pictureLinks.count, 1)
        compare(pictureLinks.signalArguments[0][0], "out/plot.png")
        compare(pictureLinks.signalArguments[0][1], "a plot")
    }

    // A streamed paragraph takes each delta at its end; it must end up as
    // the same text, looks and line breaks as the paragraph set whole, drawn
    // or as selectable text.
    function test_streamedParagraphMatchesAWholeOne_data() {
        return [
            { tag: "words and spaces", seed: 1, pieces: ["lorem", "ipsum", " ", "  ", "dolor", "sit"] },
            { tag: "long words", seed: 2, pieces: ["a", "supercalifragilisticexpialidocious" + "x".repeat(90), "b c"] },
            { tag: "line breaks", seed: 3, pieces: ["one", "\n", "two", "  \n", "three"] },
            { tag: "styles and links", seed: 4, pieces: ["*soft*", "**hard**", "`code`", "[the docs](https://example.com/d)",
                                                        "plain", "~~gone~~", "*open"] },
        ]
    }
    function test_streamedParagraphMatchesAWholeOne(data) {
        let seed = data.seed
        const next = n => {
            seed = (seed * 1103515245 + 12345) % 2147483648
            return seed % n
        }
        let text = "Streamed: "
        const drawn = createTemporaryObject(markdownComponent, scene, { text: text, y: 0 })
        const live = createTemporaryObject(markdownComponent, scene, { text: text, y: 600 })
        // The selectable text takes the stream.
        liveItem(live, 0)
        for (let i = 0; i < 120; ++i) {
            text += data.pieces[next(data.pieces.length)] + (next(3) === 0 ? "" : " ")
            drawn.text = text
            live.text = text
        }
        const whole = createTemporaryObject(markdownComponent, scene, { text: text, y: 1200 })
        compare(drawn.document.count, whole.document.count)
        compare(live.document.count, whole.document.count)
        for (let b = 0; b < whole.document.count; ++b) {
            const d = blockItem(drawn, b)
            const w = blockItem(whole, b)
            compare(d.plainText, w.plainText)
            if (d.lineCount !== undefined) {
                compare(d.lineCount, w.lineCount)
                compare(d.implicitHeight, w.implicitHeight)
            }
        }
        // One view at a time at the top, its blocks made selectable text.
        drawn.visible = false
        live.visible = false
        whole.y = 0
        TestWait.forFrame(whole)
        for (let b = 0; b < whole.document.count; ++b)
            liveItem(whole, b)
        whole.visible = false
        live.visible = true
        live.y = 0
        TestWait.forFrame(live)
        for (let b = 0; b < whole.document.count; ++b) {
            const a = liveItem(live, b)
            const w = blockItem(whole, b)
            if (!a.getFormattedText)
                continue
            compare(a.plainText, w.plainText)
            compare(a.getFormattedText(0, a.length), w.getFormattedText(0, w.length))
            compare(a.lineCount, w.lineCount)
            for (let at = 0; at <= w.length; at += 7)
                compare(a.positionToRectangle(at), w.positionToRectangle(at), "position " + at)
        }
    }

    // A paragraph that grows is drawn in strips, each repainted where the
    // new text lands; drawn after every few deltas, it must end up the same
    // picture as the paragraph drawn whole.
    function test_streamedParagraphIsDrawnAsAWholeOne_data() {
        return [
            { tag: "paragraph", start: "Streamed:", pieces: ["lorem", "ipsum", "dolor", "sit", "amet,"] },
            { tag: "heading", start: "# Streamed", pieces: ["a", "longer", "heading", "word"] },
            { tag: "styles and breaks", start: "Streamed:", pieces: ["*soft*", "**hard**", "`code`", "[docs](https://example.com/d)",
                                                                    "plain", "  \nnext", "supercalifragilistic".repeat(4)] },
        ]
    }
    function test_streamedParagraphIsDrawnAsAWholeOne(data) {
        let seed = 7
        const next = n => {
            seed = (seed * 1103515245 + 12345) % 2147483648
            return seed % n
        }
        let text = data.start
        const drawn = createTemporaryObject(markdownComponent, scene, { text: text })
        for (let i = 0; i < 400; ++i) {
            text += " " + data.pieces[next(data.pieces.length)]
            drawn.text = text
            if (next(4) === 0)
                TestWait.forFrame(drawn)
        }
        TestWait.forFrame(drawn)
        verify(blockItem(drawn, 0).lineCount > 10)
        const streamed = grabImage(drawn)
        streamed.save(TestShell.pictureFolder + "/message-streamed-" + data.tag.replace(/ /g, "-") + ".png")
        drawn.visible = false
        const whole = createTemporaryObject(markdownComponent, scene, { text: text })
        TestWait.forFrame(whole)
        const once = grabImage(whole)
        compare(streamed.height, once.height)
        verify(streamed.equals(once), "the streamed picture is the whole one")
    }

    // A search marks its matches in selectable text: every drawn text of
    // the view turns into one, list items and quotes included.
    function test_searchMakesDrawnTextSelectable() {
        const view = createTemporaryObject(markdownComponent, scene, {
            text: "Find the needle.\n\n- a needle\n\n> the needle\n\n```\n*needle* and Needle\n```" })
        compare(blockItem(view, 0).formatter, undefined)
        compare(findChild(blockItem(view, 3), "codeText"), null)
        view.highlight = "needle"
        compare(blockItem(view, 0).formatter.highlightCount, 1)
        compare(listText(view, 0, 1).textItem.formatter.highlightCount, 1)
        compare(findChild(blockItem(view, 2), "quoteText").textItem.formatter.highlightCount, 1)
        // Code marks its matches too, and stays as written.
        const code = findChild(blockItem(view, 3), "codeText")
        verify(code, "the code did not turn selectable")
        compare(code.formatter.highlightCount, 2)
        compare(code.text, "*needle* and Needle")
        view.highlight = ""
        compare(code.formatter.highlightCount, 0)
    }

    // A table wider than the block scrolls sideways; its scroll bar lies
    // under the last row, not over it.
    function test_wideTableScrollBarLeavesTheLastRowFree() {
        const cells = n => Array.from({ length: 12 }, (_, i) => " " + n + " column " + i + " ").join("|")
        const view = createTemporaryObject(markdownComponent, scene, {
            text: "|" + cells("head") + "|\n|" + Array(12).fill("---").join("|") + "|\n|" + cells("first") + "|\n|"
                  + cells("last") + "|" })
        const table = blockItem(view, 0)
        compare(table.objectName, "table")
        verify(table.scrolls)
        const bar = findChild(table, "tableScrollBar")
        verify(bar.visible)
        TestWait.forFrame(view)
        const scroller = findChild(table, "tableScroller")
        const grid = scroller.contentItem.children[0]
        const gridBottom = grid.mapToItem(table, 0, grid.implicitHeight).y
        const barTop = bar.mapToItem(table, 0, 0).y
        verify(barTop >= gridBottom, "the bar at " + barTop + " covers the rows ending at " + gridBottom)
        verify(bar.mapToItem(table, 0, bar.height).y <= table.height, "the bar sticks out of the table")
        grabImage(view).save(TestShell.pictureFolder + "/message-wide-table.png")
    }

    function test_htmlStaysText() {
        const view = createTemporaryObject(markdownComponent, scene, { text: "<b>bold</b> <img src=\"https://e.com/x.png\">" })
        compare(blockItem(view, 0).plainText, "<b>bold</b> <img src=\"https://e.com/x.png\">")
        compare(liveItem(view, 0).formatter.linkCount, 0)
    }

    function test_copyCodeCopiesTheExactCode() {
        const code = "  let a = 1\n\tb = \"two\"  "
        const view = createTemporaryObject(markdownComponent, scene, { text: "```py\n" + code + "\n```" })
        const button = findChild(blockItem(view, 0), "copyCode")
        mouseClick(button)
        compare(TestShell.clipboardText(), code)
        compare(button.Accessible.name, "Copied")
    }

    // A right click on message text offers Copy and Select All; the
    // selection it was made on stays.
    function test_textMenuCopiesAndSelectsAll_data() {
        return [
            { tag: "paragraph", text: "Some plain words to pick from", edit: view => liveItem(view, 0) },
            { tag: "code", text: "```\nlet picked = 1\n```", edit: view => codeText(view, 0) },
        ]
    }
    function test_textMenuCopiesAndSelectsAll(data) {
        const view = createTemporaryObject(markdownComponent, scene, { text: data.text })
        const edit = data.edit(view)
        const whole = edit.getText(0, edit.length)
        edit.select(5, 11)
        const picked = edit.selectedText
        verify(picked.length === 6, picked)
        const area = findChild(edit, "textMenuArea")
        const at = edit.positionToRectangle(7)
        const openMenu = () => {
            mouseClick(edit, at.x + 1, at.y + at.height / 2, Qt.RightButton)
            tryVerify(() => area.menu !== null && area.menu.opened, 2000, "no menu")
            return area.menu
        }
        let menu = openMenu()
        compare(edit.selectedText, picked)
        const copy = menu.itemAt(0)
        compare(copy.text, "Copy")
        verify(copy.enabled)
        compare(menu.itemAt(1).text, "Select All")
        mouseClick(menu.itemAt(0))
        tryCompare(menu, "visible", false, 2000)
        compare(TestShell.clipboardText(), picked)

        menu = openMenu()
        mouseClick(menu.itemAt(1))
        tryCompare(menu, "visible", false, 2000)
        compare(edit.selectedText, whole)

        // Nothing selected: Copy is offered but cannot be chosen.
        edit.deselect()
        menu = openMenu()
        verify(!menu.itemAt(0).enabled)
        menu.close()
    }

    function test_replyWhileStreamingAndAfter() {
        const agent = TestMessages.agent("a1", "Ada", "#3366cc")
        const row = createTemporaryObject(rowComponent, scene, {
            agent: agent,
            message: TestMessages.message({ role: "agent", status: "streaming", text: "" })
        })
        verify(findChild(row, "thinking").visible)
        verify(findChild(row, "thinking").running)
        verify(!findChild(row, "footer").visible)

        row.message = TestMessages.message({ role: "agent", status: "streaming", text: "Working on it",
                                             activity: [{ label: "Read" }, { label: "Edit", detail: "a.cpp" }, { label: "Test" }] })
        verify(!findChild(row, "thinking").visible)
        // Hidden, the dots stop pulsing: a running animation keeps the window redrawing.
        verify(!findChild(row, "thinking").running)
        verify(findChild(row, "activityBelow").visible)
        verify(!findChild(row, "activityAbove").visible)
        verify(findChild(findChild(row, "activityBelow"), "liveStep").visible)

        row.message = TestMessages.message({ role: "agent", status: "done", text: "Done",
                                             activity: [{ label: "Read" }, { label: "Edit" }, { label: "Test" }] })
        verify(findChild(row, "activityAbove").visible)
        verify(!findChild(row, "activityBelow").visible)
        verify(findChild(row, "footer").visible)
        // Finished, the steps fold as an older reply's do.
        const steps = findChild(row, "activityAbove").item
        verify(findChild(steps, "stepsToggle").visible)
        verify(!findChild(steps, "liveStep").visible)
        compare(findChild(steps, "stepsToggle").Accessible.name, "3 steps")
    }

    // The time under a message shows its full date while the pointer rests on it.
    function test_sentTimeShowsTheFullDateAsHelp() {
        const row = createTemporaryObject(rowComponent, scene, {
            agent: TestMessages.agent("a1", "Ada", "#3366cc"),
            message: TestMessages.message({ role: "agent", status: "done", text: "Done" })
        })
        const time = findChild(row, "sentAt")
        verify(time.text !== "")
        compare(findChild(time, "plainToolTip"), null)
        mouseMove(time, time.width / 2, time.height / 2)
        tryVerify(() => findChild(time, "plainToolTip") !== null && findChild(time, "plainToolTip").visible, 3000)
        compare(findChild(time, "plainToolTip").text, MessageRules.fullDateText("2026-01-02T10:00:00Z"))
        mouseMove(row, row.width + 20, row.height + 20)
        tryVerify(() => !findChild(time, "plainToolTip").visible, 3000)
    }

    // A reply's paragraphs are drawn, the streaming last one laid out again
    // only where it grew; it breaks its lines and sizes as the selectable
    // text the pointer makes of it.
    function test_growingParagraphIsLaidOutAsItsText() {
        const agent = TestMessages.agent("a1", "Ada", "#3366cc")
        const words = "Streaming **strong words**, `inline code` and [a link](https://example.com/docs) "
            + "then more of the reply, word after word, ".repeat(12)
        const streamed = text => TestMessages.message({ id: "m1", role: "agent", status: "streaming", text: text })
        const row = createTemporaryObject(rowComponent, scene, { agent: agent, message: streamed("First.\n\n" + words) })
        const view = findChild(row, "replyBody").item
        const painted = blockItem(view, 1)
        compare(painted.formatter, undefined)
        verify(painted.plainText.startsWith("Streaming strong words, inline code and a link then more"))
        compare(painted.Accessible.name, painted.plainText)
        row.message = streamed("First.\n\n" + words + "and its last words.")
        verify(painted.plainText.endsWith("and its last words."))
        TestWait.forFrame(row)
        grabImage(row).save(TestShell.pictureFolder + "/message-growing-paragraph.png")
        const lines = painted.lineCount
        const height = painted.implicitHeight
        verify(lines > 5)

        row.message = TestMessages.message({ id: "m1", role: "agent", status: "done", text: "First.\n\n" + words + "and its last words." })
        verify(blockItem(view, 1) === painted, "the finished paragraph stays drawn")
        const text = liveItem(view, 1)
        compare(text.plainText, painted.plainText)
        compare(text.lineCount, lines)
        compare(text.implicitHeight, height)
        compare(painted.implicitHeight, height)
        TestWait.forFrame(row)
        grabImage(row).save(TestShell.pictureFolder + "/message-growing-paragraph-done.png")

        // Streaming again, the selectable text takes the new words.
        row.message = streamed("First.\n\n" + words + "and more.")
        const again = liveItem(view, 1)
        row.message = streamed("First.\n\n" + words + "and more, still.")
        verify(blockItem(view, 1) === again)
        verify(again.plainText.endsWith("and more, still."))
    }

    // Drawn text breaks its lines, sizes and, in a bubble, takes the width
    // of the selectable text the pointer makes of it: paragraphs, headings,
    // list items and quotes, filling the width or as wide as their text.
    function test_drawnTextIsLaidOutAsItsText_data() {
        const wordy = "A paragraph with **strong words**, `inline code` and [a link](https://example.com/d), "
            + "then more words to wrap, ".repeat(6)
        return [
            { tag: "paragraph", text: wordy, fill: true, find: view => blockItem(view, 0) },
            { tag: "heading", text: "# " + "A heading that wraps, ".repeat(6), fill: true, find: view => blockItem(view, 0) },
            { tag: "small heading", text: "### A third-level heading", fill: true, find: view => blockItem(view, 0) },
            { tag: "list item", text: "- one\n- " + wordy, fill: true, find: view => listText(view, 1) },
            { tag: "quote", text: "> " + wordy, fill: true, find: view => findChild(blockItem(view, 0), "quoteText") },
            { tag: "short in a bubble", text: "Short, with `code`.", fill: false, find: view => blockItem(view, 0) },
            { tag: "long in a bubble", text: wordy, fill: false, find: view => blockItem(view, 0) },
            { tag: "line breaks in a bubble", text: "one  \ntwo and three  \nfour", fill: false, find: view => blockItem(view, 0) },
            { tag: "heading in a bubble", text: "## Results", fill: false, find: view => blockItem(view, 0) },
            { tag: "list in a bubble", text: "1. first\n2. second, a little longer", fill: false, find: view => listText(view, 1) },
            { tag: "quote in a bubble", text: "> " + wordy, fill: false, find: view => findChild(blockItem(view, 0), "quoteText") },
        ]
    }
    function test_drawnTextIsLaidOutAsItsText(data) {
        const view = createTemporaryObject(markdownComponent, scene, { text: data.text, fill: data.fill, maxWidth: 420 })
        TestWait.forFrame(view)
        const block = findChild(view, "block0")
        const painted = data.find(view)
        verify(painted, "the drawn text")
        compare(painted.formatter, undefined)
        verify(painted.lineCount > 0)
        const lines = painted.lineCount
        const width = painted.implicitWidth
        const height = painted.implicitHeight
        const blockWidth = block.width
        if (!data.fill) {
            verify(blockWidth <= 420 && blockWidth > 0, "as wide as its text: " + blockWidth)
            grabImage(view).save(TestShell.pictureFolder + "/message-drawn-" + data.tag.replace(/ /g, "-") + ".png")
        }

        mouseMove(painted, 4, painted.height / 2)
        tryVerify(() => painted.textItem !== null, 2000, "text under the pointer")
        const text = painted.textItem
        compare(text.plainText, painted.plainText)
        compare(text.lineCount, lines)
        compare(text.implicitHeight, height)
        if (!data.fill) {
            verify(Math.abs(painted.leftPadding + text.implicitWidth - width) <= 1, text.implicitWidth + " against " + width)
            verify(Math.abs(block.width - blockWidth) <= 1, block.width + " against " + blockWidth)
        }
        compare(painted.implicitHeight, height)
    }

    // Drawn text takes its colours from the theme and follows it: ink (muted
    // in a quote), links in the accent, inline code on the accent's wash.
    function test_drawnTextFollowsTheTheme() {
        const view = createTemporaryObject(markdownComponent, scene, { text: "A [link](https://example.com/l) and `code`.\n\n> quoted" })
        const paragraph = blockItem(view, 0)
        const quote = findChild(blockItem(view, 1), "quoteText")
        const names = c => "" + c
        const drawn = () => [paragraph.color, paragraph.linkColor, paragraph.codeBackground, paragraph.mutedColor, quote.color].map(names)
        const palette = () => [appTheme.palette.ink, appTheme.palette.accent, appTheme.palette.accentWash, appTheme.palette.muted,
                               appTheme.palette.muted].map(names)
        compare(drawn(), palette())
        const dark = appTheme.surroundingDark
        const before = drawn()
        appTheme.surroundingDark = !dark
        try {
            verify(names(appTheme.palette.ink) !== before[0], "the theme changed")
            compare(drawn(), palette())
        } finally {
            appTheme.surroundingDark = dark
        }
        compare(drawn(), before)
    }

    // Drawn code takes the size the selectable code then takes, wrapping
    // or scrolling sideways, in a bubble or filling the width.
    function test_drawnCodeIsLaidOutAsItsText_data() {
        const code = "```sh\nmake -j3" + " --a-long-option=value".repeat(8) + "\n\n\tindented\nlast\n```"
        return [
            { tag: "wrapping", text: code, wraps: true, fill: true },
            { tag: "scrolling", text: code, wraps: false, fill: true },
            { tag: "short in a bubble", text: "```\nls\n```", wraps: true, fill: false },
            { tag: "wrapping in a bubble", text: code, wraps: true, fill: false },
        ]
    }
    function test_drawnCodeIsLaidOutAsItsText(data) {
        const view = createTemporaryObject(markdownComponent, scene, { text: data.text, fill: data.fill, maxWidth: 420 })
        const block = blockItem(view, 0)
        block.wraps = data.wraps
        TestWait.forFrame(view)
        const drawn = findChild(block, "codeDrawn")
        compare(drawn.textItem, null)
        const size = [drawn.implicitWidth, drawn.implicitHeight, block.implicitWidth, block.implicitHeight]
        const width = findChild(view, "block0").width
        grabImage(view).save(TestShell.pictureFolder + "/message-drawn-code-" + data.tag.replace(/ /g, "-") + ".png")

        const edit = codeText(view, 0)
        compare(edit.text, drawn.markdown)
        compare(edit.wrapMode, data.wraps ? TextEdit.Wrap : TextEdit.NoWrap)
        verify(Math.abs(edit.implicitWidth - size[0]) <= 1, edit.implicitWidth + " against " + size[0])
        compare(edit.implicitHeight, size[1])
        compare(block.implicitHeight, size[3])
        verify(Math.abs(block.implicitWidth - size[2]) <= 1, block.implicitWidth + " against " + size[2])
        verify(Math.abs(findChild(view, "block0").width - width) <= 1)
        TestWait.forFrame(view)
        grabImage(view).save(TestShell.pictureFolder + "/message-live-code-" + data.tag.replace(/ /g, "-") + ".png")
    }

    // The monospaced detail stands on its label's baseline.
    function test_stepDetailSharesTheLabelsBaseline() {
        const agent = TestMessages.agent("a1", "Ada", "#3366cc")
        const row = createTemporaryObject(rowComponent, scene, {
            agent: agent,
            message: TestMessages.message({ role: "agent", status: "done", text: "Done",
                                            activity: [{ label: "Reading the chat", detail: "7 messages" }] })
        })
        const step = findChild(findChild(row, "activityAbove").item, "singleStep")
        verify(step.visible)
        const label = findChild(step, "stepLabel")
        const detail = findChild(step, "stepDetail")
        verify(detail.visible)
        TestWait.forFrame(row)
        const labelBase = label.mapToItem(row, 0, label.baselineOffset).y
        const detailBase = detail.mapToItem(row, 0, detail.baselineOffset).y
        verify(Math.abs(labelBase - detailBase) < 0.5, labelBase + " vs " + detailBase)
    }

    // A step longer than the row stays on its line inside it: the detail is
    // shortened in its middle with "…", the live line's step number stays.
    function test_longStepEndsInsideTheRow_data() {
        return [
            { tag: "finished", status: "done", place: "activityAbove", line: "singleStep", before: [] },
            { tag: "streaming", status: "streaming", place: "activityBelow", line: "liveStep", before: [{ label: "Read" }] },
        ]
    }
    function test_longStepEndsInsideTheRow(data) {
        const detail = "/home/someone/projects/a-rather-long-project-name/src/and/a/deeply/nested/folder/"
                       + "with/a/file-whose-name-goes-on-and-on.cpp"
        const row = createTemporaryObject(rowComponent, scene, {
            agent: TestMessages.agent("a1", "Ada", "#3366cc"),
            message: TestMessages.message({ role: "agent", status: data.status, text: "Done",
                                            activity: data.before.concat([{ label: "Reading the file", detail: detail }]) })
        })
        TestWait.forFrame(row)
        const steps = findChild(row, data.place).item
        verify(steps)
        const line = findChild(steps, data.line)
        verify(line.visible)
        const shown = findChild(line, "stepDetail")
        verify(shown.truncated, "the detail is not shortened")
        compare(findChild(line, "stepLabel").truncated, false)
        const right = item => item.mapToItem(row, item.width, 0).x
        verify(right(shown) <= row.width, "the detail ends at " + right(shown) + " in a row of " + row.width)
        if (data.status === "streaming") {
            const number = findChild(line, "stepNumber")
            verify(number.visible)
            verify(right(number) <= row.width, "the step number ends at " + right(number))
        }
    }

    // Only rows from another agent or with a quote read the store's agents;
    // those still name the sender, the lead's crown and the quoted author.
    function test_rowsNameOtherAgentsFromTheStore_data() {
        return [
            { tag: "peer from the lead", json: { role: "peer", fromAgentId: "a9", text: "hello" }, name: "Bea asked Ada" },
            { tag: "peer from an unknown agent", json: { role: "peer", fromAgentId: "zz", text: "hello" },
              name: "Another agent wrote to Ada" },
            { tag: "own message", json: { role: "user", text: "hello" }, name: "You" },
        ]
    }
    function test_rowsNameOtherAgentsFromTheStore(data) {
        const store = TestAgents.connect([{ id: "a1", name: "Ada" }, { id: "a9", name: "Bea" }], "a9", {})
        tryCompare(store.agentList, "count", 2, 5000)
        const row = createTemporaryObject(rowComponent, scene, {
            store: store, agent: TestMessages.agent("a1", "Ada", "#3366cc"), message: TestMessages.message(data.json) })
        compare(row.Accessible.name, data.name)
    }

    function test_quoteNamesItsAuthorFromTheStore() {
        const store = TestAgents.connect([{ id: "a1", name: "Ada" }, { id: "a9", name: "Bea" }], "", {})
        tryCompare(store.agentList, "count", 2, 5000)
        const row = createTemporaryObject(rowComponent, scene, {
            store: store, agent: TestMessages.agent("a1", "Ada", "#3366cc"),
            message: TestMessages.message({ role: "user", text: "see",
                                            quote: { id: "q", role: "peer", fromAgentId: "a9", text: "the plan", excerpt: false } }) })
        compare(row.layout.quoteAuthor, "Bea")
    }

    function test_cancelAsksAndEscapeKeeps() {
        const agent = TestMessages.agent("a1", "Ada", "#3366cc")
        const row = createTemporaryObject(rowComponent, scene, {
            agent: agent,
            message: TestMessages.message({ role: "user", status: "queued", text: "later" }),
            actions: TestMessages.actions({ cancel: true, cancelQuestion: "Remove this queued message?" })
        })
        const cancelled = createTemporaryObject(spyComponent, testCase, { target: row, signalName: "cancelRequested" })
        verify(findChild(row, "queuedMark").visible)
        mouseClick(findChild(row, "cancelButton"))
        verify(findChild(row, "confirmLine").visible)
        verify(!findChild(row, "metaLine").visible)
        keyClick(Qt.Key_Escape)
        verify(!findChild(row, "confirmLine").visible)
        compare(cancelled.count, 0)

        mouseClick(findChild(row, "cancelButton"))
        mouseClick(findChild(row, "removeButton"))
        compare(cancelled.count, 1)
        verify(findChild(row, "metaLine").visible)
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }
    Component {
        id: chatComponent
        Rectangle {
            id: chat
            property OstrelStore store
            width: scene.width
            height: column.implicitHeight + 40
            color: appTheme.palette.bg
            readonly property agent ada: TestMessages.agent("a1", "Ada", "#3366cc")
            Column {
                id: column
                x: 20
                y: 20
                width: parent.width - 40
                spacing: 18
                MessageRow {
                    width: parent.width
                    theme: appTheme
                    router: linkRouter
                    store: chat.store
                    agent: chat.ada
                    message: TestMessages.message({ role: "agent", text: "Here is the plan, with **strong** and *emphasis*, `code`, a [link](https://example.com) and ~~old~~ words.\n\n" + scene.everyBlock,
                                                   activity: [{ label: "Read", detail: "README.md" }, { label: "Plan" }], commit: "abc123" })
                    actions: TestMessages.actions({ reply: true })
                }
                MessageRow {
                    width: parent.width
                    theme: appTheme
                    router: linkRouter
                    store: chat.store
                    agent: chat.ada
                    message: TestMessages.message({ role: "user", text: "Please look at these files and the chart.",
                                                   quote: { id: "q", role: "agent", text: "Here is the **plan**", excerpt: false },
                                                   attachments: [{ id: "f1", name: "chart.png", type: "image/png", size: 20480 },
                                                                 { id: "f2", name: "quarterly report with a long name.pdf", type: "application/pdf", size: 1536 },
                                                                 { id: "f3", name: "old-log.txt", type: "text/plain", size: 10, removed: true }] })
                }
                MessageRow {
                    width: parent.width
                    theme: appTheme
                    router: linkRouter
                    store: chat.store
                    agent: chat.ada
                    message: TestMessages.message({ role: "agent", status: "streaming", text: "Checking the tests now…",
                                                   activity: [{ label: "Read" }, { label: "Run", detail: "ctest -R views" }] })
                }
                MessageRow {
                    width: parent.width
                    theme: appTheme
                    router: linkRouter
                    store: chat.store
                    agent: chat.ada
                    message: TestMessages.message({ role: "peer", fromAgentId: "a9", text: "Line of a long note from another agent.\n".repeat(14) })
                }
                MessageRow {
                    width: parent.width
                    theme: appTheme
                    router: linkRouter
                    store: chat.store
                    agent: chat.ada
                    message: TestMessages.message({ role: "agent", text: "A summary:\n\nAnd the code:",
                        parts: [{ type: "card", id: "c1", at: 10, title: "Build finished", body: "All **412** tests passed.",
                                  fields: [{ label: "Branch", value: "rendering" }, { label: "Time", value: "3 min" }],
                                  url: "https://ci.example.com/run/42", tone: "success" },
                                { type: "code", id: "k1", at: 30, code: "cmake --build build --parallel 3", language: "sh", title: "Build" },
                                { type: "media", id: "m1", at: 30, file: { id: "s1", name: "standup.mp3", type: "audio/mpeg", size: 3145728 }, caption: "Today’s stand-up" }] })
                }
                MessageRow {
                    width: parent.width
                    theme: appTheme
                    router: linkRouter
                    store: chat.store
                    agent: chat.ada
                    message: TestMessages.message({ role: "user", status: "queued", text: "And then deploy it." })
                    actions: TestMessages.actions({ sendNow: true, edit: true, cancel: true, reply: true })
                }
                SessionMark {
                    width: parent.width
                    theme: appTheme
                    router: linkRouter
                    agent: chat.ada
                    open: true
                    message: TestMessages.message({ role: "session", text: "- Finished the **renderer**\n- Next: the chat pane" })
                }
            }
        }
    }

    Component {
        id: scaledRowComponent
        Rectangle {
            id: scaled
            property alias paneFont: font
            property alias row: scaledRow
            width: 640
            height: scaledRow.implicitHeight + 40
            color: appTheme.palette.bg
            PaneFont {
                id: font
            }
            MessageRow {
                id: scaledRow
                x: 20
                y: 20
                width: 600
                theme: appTheme
                router: linkRouter
                paneFont: font
                agent: TestMessages.agent("a1", "Ada", "#3366cc")
                message: TestMessages.message({ role: "agent", text: "# Plan\n\nThe body, with `inline` code.\n\n```sh\nmake\n```",
                                               activity: [{ label: "Read", detail: "README.md" }] })
            }
        }
    }

    function test_paneTextScaleSizesTheRow() {
        const scaled = createTemporaryObject(scaledRowComponent, scene)
        const view = findChild(scaled.row, "replyBody").item
        const heading = blockItem(view, 0)
        const paragraph = blockItem(view, 1)
        const code = codeText(view, 2)
        const label = findChild(blockItem(view, 2), "codeLabel")
        const before = [heading.font.pixelSize, paragraph.font.pixelSize, code.font.pixelSize, label.font.pixelSize,
                        paragraph.codeSize]
        const font = scaled.paneFont
        compare(before, [font.title2, font.body, font.callout, font.caption, font.callout])
        const height = scaled.row.implicitHeight

        scaled.paneFont.scale = 2
        compare([heading.font.pixelSize, paragraph.font.pixelSize, code.font.pixelSize, label.font.pixelSize,
                 paragraph.codeSize], before.map(size => size * 2))
        tryVerify(() => scaled.row.implicitHeight > height * 1.3, 2000, "the row grows with its text")
        TestWait.forFrame(scaled)
        grabImage(scaled).save(TestShell.pictureFolder + "/message-row-text-scale-2.png")
    }

    Component {
        id: thumbnailsComponent
        Column {
            id: rows
            property OstrelStore store
            width: 600
            spacing: 18
            Repeater {
                model: ["p1", "p1", "gone"]
                delegate: MessageRow {
                    required property string modelData
                    required property int index
                    objectName: "row" + index
                    width: 600
                    theme: appTheme
                    router: linkRouter
                    store: rows.store
                    agent: TestMessages.agent("a1", "Ada", "#3366cc")
                    message: TestMessages.message({ role: "user", text: "",
                                                   attachments: [{ id: modelData, name: modelData + ".png", type: "image/png", size: 20480 }] })
                }
            }
            MessageRow {
                width: 600
                theme: appTheme
                router: linkRouter
                store: rows.store
                agent: TestMessages.agent("a1", "Ada", "#3366cc")
                message: TestMessages.message({ role: "agent", text: "",
                    parts: [{ type: "card", id: "c1", at: 0, title: "A picture", image: { id: "p1", name: "p1.png", type: "image/png", size: 20480 } }] })
            }
        }
    }

    function test_thumbnailsLoadThroughThePictureCache() {
        const address = TestEnvironments.serverWithAgents(["Ada"])
        // Slow enough that both rows ask while the first answer is on its way.
        TestEnvironments.servePicture(address, "/api/attachments/p1", 200, 300)
        TestEnvironments.servePicture(address, "/api/attachments/gone", 404, 0)
        const environments = TestEnvironments.make([{ name: "Studio", url: address }])
        const rows = createTemporaryObject(thumbnailsComponent, scene, { store: environments.currentStore })
        const thumbnails = [0, 1, 2].map(i => findChild(findChild(rows, "row" + i), "thumbnail"))
        for (const t of thumbnails) {
            compare(t.picture.status, RemotePicture.Loading)
            compare([t.width, t.height], [160, 110])
        }

        tryVerify(() => thumbnails[0].ready && thumbnails[1].ready, 5000)
        for (let i = 0; i < 2; ++i) {
            compare([thumbnails[i].width, thumbnails[i].height], [240, 150])
            verify(findChild(thumbnails[i], "thumbnailPicture").visible)
        }
        tryCompare(thumbnails[2].picture, "status", RemotePicture.Failed)
        compare([thumbnails[2].width, thumbnails[2].height], [160, 110])
        verify(!findChild(thumbnails[2], "thumbnailPicture").visible)

        const card = findChild(rows, "cardPicture")
        tryVerify(() => card.visible)
        // It covers the 180-point frame, keeping the picture's proportions.
        compare([card.width, card.height], [card.parent.width, 180])
        compare([Math.round(card.paintedWidth), Math.round(card.paintedHeight)], [card.parent.width, Math.round(card.parent.width * 200 / 320)])
        verify(TestEnvironments.barrier(address))
        const asked = TestEnvironments.requests(address).filter(r => r.target === "/api/attachments/p1")
        compare(asked.length, 1)

        TestWait.forFrame(rows)
        const shot = grabImage(rows)
        shot.save(TestShell.pictureFolder + "/message-thumbnails.png")
        // Pictures are cut to their rounded frames: a corner shows what lies
        // behind (neither the picture nor the card's stripe), the middle the picture.
        const pixel = (item, x, y) => {
            const p = item.mapToItem(rows, x, y)
            return shot.pixel(Math.floor(p.x), Math.floor(p.y))
        }
        const near = (a, b) => Math.max(Math.abs(a.r - b.r), Math.abs(a.g - b.g), Math.abs(a.b - b.b)) < 0.02
        const picture = Qt.color("#4090c0")
        const stripe = findChild(rows, "toneStripe").color
        const t = thumbnails[0]
        for (const [item, x, y, inside] of [[t, 1, 1, false], [t, t.width - 2, 1, false], [t, 1, t.height - 2, false],
                                            [t, t.width - 2, t.height - 2, false], [t, t.width / 2, t.height / 2, true],
                                            [card, 1, 1, false], [card, card.width - 2, 1, false],
                                            [card, card.width / 2, card.height / 2, true]]) {
            const seen = pixel(item, x, y)
            const where = item.objectName + " at " + x + "," + y + ": " + seen
            compare(near(seen, picture), inside, where)
            verify(!near(seen, stripe), where)
        }
    }

    Component {
        id: videoComponent
        // A tinted pane behind a video box.
        Rectangle {
            property alias box: box
            width: 460
            height: 280
            color: "#d8b040"
            VideoBox {
                id: box
                x: 20
                y: 20
                width: 420
                theme: appTheme
                name: "demo.mp4"
            }
        }
    }
    Component {
        id: videoStandIn
        // Solid frames where a player's would be.
        Rectangle {
            property url source
            color: "#20c060"
        }
    }

    function test_videoFramesFollowTheRoundedCorners() {
        const pane = createTemporaryObject(videoComponent, scene)
        const box = pane.box
        const frames = findChild(box, "videoFrames")
        const player = findChild(box, "videoPlayer")
        // Outside a normal launch no player is made, and nothing is layered.
        compare(player.item, null)
        compare(frames.layer.enabled, false)

        player.sourceComponent = videoStandIn
        player.active = true
        verify(player.item)
        if (!frames.effects)
            skip("the software renderer clips the frames square")
        compare(frames.layer.enabled, true)
        TestWait.forFrame(pane)
        const shot = grabImage(pane)
        shot.save(TestShell.pictureFolder + "/message-video-box.png")
        const near = (a, b) => Math.max(Math.abs(a.r - b.r), Math.abs(a.g - b.g), Math.abs(a.b - b.b)) < 0.02
        const w = box.width
        const h = box.height
        // The pane shows at every corner, the frames everywhere inside.
        for (const [x, y, seen] of [[1, 1, pane.color], [w - 2, 1, pane.color], [1, h - 2, pane.color],
                                    [w - 2, h - 2, pane.color], [w / 2, h / 2, player.item.color],
                                    [w / 2, 2, player.item.color], [2, h / 2, player.item.color]]) {
            const pixel = shot.pixel(Math.floor(box.x + x), Math.floor(box.y + y))
            verify(near(pixel, seen), x + "," + y + ": " + pixel)
        }
    }

    function test_screenshotOfAFixtureChat() {
        const environments = TestEnvironments.make([{ name: "Studio", url: TestEnvironments.unreachableAddress() }])
        const chat = createTemporaryObject(chatComponent, scene, { store: environments.currentStore })
        TestWait.forFrame(chat)
        const path = TestShell.pictureFolder + "/message-rows.png"
        grabImage(chat).save(path)
        verify(TestShell.fileExists(path))
    }
}
}
