import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The message box of an agent's chat against a real store on a fake server:
// typing and sending, the keys, input methods, bullets, queueing, failures,
// the chips and rows around the box, the clipboard, focus requests, and a
// picture of it for a person to look at.
Item {
    id: scene
    width: 720
    height: 620

    Themed {
        id: appTheme
    }
    Rectangle {
        anchors.fill: parent
        color: appTheme.palette.bg
    }
    Component {
        id: uiComponent
        AppUI {}
    }
    Component {
        id: composerComponent
        Composer {
            width: scene.width
            anchors.bottom: parent ? parent.bottom : undefined
            theme: appTheme
        }
    }
    Component {
        id: decoyComponent
        TextInput {
            width: 100
            height: 20
        }
    }

ViewTestCase {
    id: testCase
    name: "Composer"
    when: windowShown

    // The store's connection is ready (OstrelStore.Status ready).
    readonly property int ready: 1
    readonly property int offline: 2
    readonly property string messages: "/api/agents/a1/messages"

    // A box for agent a1 ("Ada") of a connected store; `agent` adds fields
    // to a1, `others` more agents.
    function open(agent, others) {
        const a1 = Object.assign({ id: "a1", name: "Ada" }, agent || {});
        const store = TestComposer.connect([a1].concat(others || []));
        tryCompare(store, "status", ready, 5000);
        tryCompare(store.agentList, "count", 1 + (others || []).length, 5000);
        const ui = createTemporaryObject(uiComponent, testCase);
        const box = createTemporaryObject(composerComponent, scene, { store: store, agentId: "a1", ui: ui });
        tryVerify(() => box.field.activeFocus, 2000, "the box did not take the focus");
        return { store: store, ui: ui, box: box, field: box.field };
    }

    function child(box, name) {
        const found = findChild(box, name);
        verify(found !== null, "no " + name);
        return found;
    }

    function type(text) {
        for (const c of text)
            keyClick(c);
    }

    function sent(store) {
        return TestComposer.bodies(store, "POST", messages).map(b => JSON.parse(b));
    }

    function test_typingAndReturnSendTheText() {
        const w = open();
        type("hello there");
        compare(w.store.composer.drafts["a1"], "hello there");
        keyClick(Qt.Key_Return);
        tryVerify(() => sent(w.store).length === 1, 5000);
        compare(sent(w.store)[0].text, "hello there");
        compare(sent(w.store)[0].queue, false);
        compare(w.field.text, "");
        verify(w.field.activeFocus);
    }

    function test_whitespaceOnlySendsNothing() {
        const w = open();
        type("  ");
        keyClick(Qt.Key_Return, Qt.ShiftModifier);
        type(" ");
        const send = child(w.box, "sendButton");
        verify(!send.enabled);
        // Faded, as far as its arrow still reads.
        verify(send.opacity >= 0.45 && send.opacity < 1, send.opacity);
        keyClick(Qt.Key_Return);
        keyClick(Qt.Key_Return, Qt.ControlModifier);
        // The barrier: a real message after them is the only one sent.
        type("x");
        verify(send.enabled);
        compare(send.opacity, 1);
        keyClick(Qt.Key_Return);
        tryVerify(() => sent(w.store).length === 1, 5000);
        compare(sent(w.store)[0].text, "x");
    }

    function test_shiftReturnBreaksTheLine() {
        const w = open();
        type("a");
        keyClick(Qt.Key_Return, Qt.ShiftModifier);
        type("b");
        compare(w.field.text, "a\nb");
        compare(w.store.composer.drafts["a1"], "a\nb");
        keyClick(Qt.Key_Return);
        tryVerify(() => sent(w.store).length === 1, 5000);
        compare(sent(w.store)[0].text, "a\nb");
    }

    function test_theFieldGrowsToEightLines() {
        const w = open();
        const frame = child(w.box, "fieldFrame");
        const one = frame.height;
        keyClick(Qt.Key_Return, Qt.ShiftModifier);
        tryVerify(() => frame.height > one, 2000);
        for (let i = 0; i < 12; ++i)
            keyClick(Qt.Key_Return, Qt.ShiftModifier);
        tryCompare(w.field, "lineCount", 14, 2000);
        // Eight lines at most, then the field scrolls.
        tryVerify(() => Math.abs(frame.height - one - 7 * frame.lineHeight) < 0.5, 2000);
        const eight = frame.height;
        keyClick(Qt.Key_Return, Qt.ShiftModifier);
        tryCompare(w.field, "lineCount", 15, 2000);
        TestWait.forFrame(w.box);
        compare(frame.height, eight);
    }

    function test_noSendWhileAnInputMethodComposes() {
        const w = open();
        type("a");
        TestComposer.compose(w.field, "ka");
        verify(w.field.inputMethodComposing);
        keyClick(Qt.Key_Return);
        keyClick(Qt.Key_Return, Qt.ShiftModifier);
        TestComposer.commit(w.field, "か");
        verify(!w.field.inputMethodComposing);
        compare(TestComposer.bodies(w.store, "POST", messages).length, 0);
        keyClick(Qt.Key_Return);
        tryVerify(() => sent(w.store).length === 1, 5000);
        verify(sent(w.store)[0].text.endsWith("か"));
    }

    function test_bulletsWhileTyping() {
        const w = open();
        type("- ");
        tryCompare(w.field, "text", "• ");
        compare(w.field.cursorPosition, 2);
        type("apple");
        compare(w.field.text, "• apple");
        keyClick(Qt.Key_Return, Qt.ShiftModifier);
        tryCompare(w.field, "text", "• apple\n• ");
        compare(w.field.cursorPosition, 10);
        type("pie");
        keyClick(Qt.Key_Return, Qt.ShiftModifier);
        tryCompare(w.field, "text", "• apple\n• pie\n• ");
        keyClick(Qt.Key_Return, Qt.ShiftModifier);
        tryCompare(w.field, "text", "• apple\n• pie\n");
        type("done");
        keyClick(Qt.Key_Backspace);
        compare(w.store.composer.drafts["a1"], "• apple\n• pie\ndon");
        // Backspace right after a bullet takes the bullet too.
        w.field.cursorPosition = 10;
        keyClick(Qt.Key_Backspace);
        tryCompare(w.field, "text", "• apple\npie\ndon");
        compare(w.field.cursorPosition, 8);
    }

    // Tab indents a bullet line; elsewhere Tab and Shift+Tab move the focus
    // out of the box and back, and no tab is typed.
    function test_tabLeavesTheBoxOutsideBullets() {
        const w = open();
        type("- apple");
        tryCompare(w.field, "text", "• apple");
        keyClick(Qt.Key_Tab);
        compare(w.field.text, "• apple\t");
        verify(w.field.activeFocus);

        w.field.text = "";
        type("plain");
        // Another control of the window that takes the focus by Tab.
        const decoy = createTemporaryObject(decoyComponent, scene, { activeFocusOnTab: true });
        keyClick(Qt.Key_Tab);
        compare(w.field.text, "plain");
        verify(!w.field.activeFocus, "Tab stayed in the box");
        verify(decoy.activeFocus);
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier);
        tryVerify(() => w.field.activeFocus, 1000, "Shift+Tab did not come back");
        compare(w.field.text, "plain");
    }

    function test_queueWhileTheAgentWorks() {
        const w = open({ busy: true, kind: "claude-code" });
        verify(child(w.box, "stopButton").visible);
        const queue = child(w.box, "queueButton");
        verify(queue.visible);
        verify(!queue.enabled);
        type("later please");
        verify(queue.enabled);
        mouseClick(queue);
        tryVerify(() => sent(w.store).length === 1, 5000);
        compare(sent(w.store)[0].text, "later please");
        compare(sent(w.store)[0].queue, true);

        mouseClick(child(w.box, "stopButton"));
        tryVerify(() => TestComposer.bodies(w.store, "POST", "/api/agents/a1/stop").length === 1, 5000);

        // The server reports the agent idle: stop and queue go.
        TestComposer.updateAgent(w.store, { id: "a1", name: "Ada", kind: "claude-code", busy: false });
        tryCompare(child(w.box, "stopButton"), "visible", false, 5000);
        verify(!child(w.box, "queueButton").visible);
    }

    function test_aFailedSendComesBackWithItsError() {
        const w = open();
        TestComposer.failNext(w.store, "POST", messages, 500, "Ada is not available.");
        type("are you there");
        keyClick(Qt.Key_Return);
        tryCompare(w.field, "text", "are you there", 5000);
        const error = child(w.box, "chatError");
        verify(error.visible);
        compare(error.text, "Ada is not available.");
        // A send that goes through clears the error line.
        keyClick(Qt.Key_Return);
        tryCompare(error, "visible", false, 5000);
        tryVerify(() => sent(w.store).length === 2, 5000);
    }

    function test_notConnectedKeepsTheDraft() {
        const w = open();
        TestComposer.cutStream(w.store);
        tryCompare(w.store, "status", offline, 5000);
        type("hello");
        keyClick(Qt.Key_Return);
        const error = child(w.box, "chatError");
        verify(error.visible);
        compare(error.text, "Ostrel is not connected.");
        compare(w.field.text, "hello");
        compare(w.store.composer.drafts["a1"], "hello");
        compare(TestComposer.bodies(w.store, "POST", messages).length, 0);
    }

    function test_escapeRemovesTheQuoteOnly() {
        const w = open();
        const chip = child(w.box, "quoteChip");
        verify(!chip.visible);
        TestComposer.quote(w.store, "a1", "agent", "**Earlier** reply", true, "");
        verify(chip.visible);
        compare(child(chip, "quoteTitle").text, "Replying to part of Ada's reply");
        compare(child(chip, "quotePreview").text, "Earlier reply");
        type("ok");
        keyClick(Qt.Key_Escape);
        verify(!chip.visible);
        compare(w.field.text, "ok");
        keyClick(Qt.Key_Return);
        tryVerify(() => sent(w.store).length === 1, 5000);
        verify(sent(w.store)[0].quote === undefined);
    }

    function test_unsentRows() {
        const w = open();
        TestComposer.addUnsent(w.store, "a1", "first try", "Ada is offline.", 2, true);
        const rows = child(w.box, "unsentRows");
        compare(rows.count, 1);
        const row = rows.itemAt(0);
        compare(child(row, "unsentHeadline").text, "Not sent: Ada is offline.");
        compare(child(row, "unsentSummary").text, "2 files · a quote");
        const edit = child(row, "editButton");
        verify(edit.enabled);

        // With text in the box Edit explains itself and does nothing.
        type("new");
        verify(!edit.enabled);
        compare(edit.opacity, 0.5);
        compare(w.box.layout.editHelp, "Send or clear the message box first");

        w.field.selectAll();
        keyClick(Qt.Key_Backspace);
        verify(edit.enabled);
        mouseClick(edit);
        compare(rows.count, 0);
        compare(w.field.text, "first try");
        verify(child(w.box, "quoteChip").visible);
        compare(w.store.composer.pending["a1"].length, 2);
    }

    function test_resendTakesTheRowAway() {
        const w = open();
        TestComposer.addUnsent(w.store, "a1", "again", "Timed out.", 0, false);
        const rows = child(w.box, "unsentRows");
        compare(child(rows.itemAt(0), "unsentHeadline").text, "Not sent: Timed out.");
        verify(!child(rows.itemAt(0), "unsentSummary").visible);
        mouseClick(child(rows.itemAt(0), "resendButton"));
        compare(rows.count, 0);
        tryVerify(() => sent(w.store).length === 1, 5000);
        compare(sent(w.store)[0].text, "again");
    }

    function test_pendingFilesHoldTheSend() {
        const w = open();
        TestComposer.finishUploads(w.store, false);
        TestComposer.attach(w.store, "a1", "notes.txt", false);
        const chips = child(w.box, "pendingChips");
        compare(chips.count, 1);
        verify(child(chips.itemAt(0), "uploading").visible);
        verify(child(chips.itemAt(0), "fileFace").visible);
        type("see file");
        verify(!child(w.box, "sendButton").enabled);
        compare(w.box.layout.sendHelp, "Waiting for the files to upload");
        keyClick(Qt.Key_Return);

        // Removing the uploading file frees the box; the text alone goes.
        mouseClick(child(chips.itemAt(0), "removeFileButton"));
        compare(chips.count, 0);
        TestComposer.finishUploads(w.store, true);
        TestComposer.attach(w.store, "a1", "photo.png", true);
        // The thumbnail is made off the GUI thread, so it may come after the upload.
        tryVerify(() => chips.count === 1 && !child(chips.itemAt(0), "uploading").visible
                  && child(chips.itemAt(0), "pictureFace").visible, 5000);
        verify(child(w.box, "sendButton").enabled);
        keyClick(Qt.Key_Return);
        tryVerify(() => sent(w.store).length === 1, 5000);
        compare(sent(w.store)[0].text, "see file");
        compare(sent(w.store)[0].attachments.length, 1);
    }

    function test_sessionFullNotice() {
        const w = open({ used: 800, window: 1000 });
        const notice = child(w.box, "sessionFullNotice");
        verify(notice.visible);
        compare(child(notice, "noticeText").text, "Ada’s session is 80% full. Its early details will start to slip.");

        mouseClick(child(notice, "newSessionButton"));
        compare(w.ui.sheets.kind, WindowSheets.SheetKind.Session);
        compare(w.ui.sheets.agentId, "a1");
        verify(notice.visible);

        TestComposer.updateAgent(w.store, { id: "a1", name: "Ada", busy: true, used: 900, window: 1000 });
        tryCompare(notice, "visible", false, 5000);
        TestComposer.updateAgent(w.store, { id: "a1", name: "Ada", busy: false, used: 900, window: 1000 });
        tryCompare(notice, "visible", true, 5000);

        mouseClick(child(notice, "notNowButton"));
        verify(!notice.visible);
        compare(w.ui.hushedSessions, ["a1"]);
        TestComposer.updateAgent(w.store, { id: "a1", name: "Ada", busy: false, used: 990, window: 1000 });
        tryVerify(() => w.box.layout.fullness.percent === "99%", 5000);
        verify(!notice.visible);
    }

    function test_sessionButtonOpensTheSheet() {
        const w = open({ used: 1234567 });
        const button = child(w.box, "sessionButton");
        compare(button.Accessible.name, "Session, 1.2M tokens");
        mouseClick(button);
        compare(w.ui.sheets.kind, WindowSheets.SheetKind.Session);
        compare(w.ui.sheets.agentId, "a1");
    }

    function test_pasteFromTheClipboard() {
        const w = open();
        TestComposer.clipText("just words");
        verify(!w.box.logic.paste(false));
        compare(child(w.box, "chatError").text, "There is no file or picture on the clipboard.");

        // Ctrl+V with text pastes the text.
        keyClick(Qt.Key_V, Qt.ControlModifier);
        compare(w.field.text, "just words");

        TestComposer.clipPicture("");
        keyClick(Qt.Key_V, Qt.ControlModifier);
        compare(w.field.text, "just words");
        const pending = () => w.store.composer.pending["a1"] || [];
        tryVerify(() => pending().length === 1, 5000);
        verify(pending()[0].name.startsWith("Pasted image "));
        verify(pending()[0].name.endsWith(".png"));
        // The desktop's other paste key does the same.
        keyClick(Qt.Key_Insert, Qt.ShiftModifier);
        tryVerify(() => pending().length === 2, 5000);
        compare(w.field.text, "just words");
        w.box.logic.removePendingFile(pending()[1]);
        tryVerify(() => pending().length === 1, 5000);

        const a = TestComposer.makeFile("a.txt", 10);
        const b = TestComposer.makeFile("b.txt", 20);
        TestComposer.clipFiles([a, "/nonexistent/c.txt", b]);
        verify(w.box.logic.paste(false));
        tryVerify(() => pending().length === 3, 5000);
        tryCompare(child(w.box, "chatError"), "text", "One of the copied items could not be read.", 5000);
    }

    function test_picturesFromThePictureChooser() {
        const w = open();
        const png = TestComposer.makePicture("beach.png", "png");
        const bmp = TestComposer.makePicture("scan.bmp", "bmp");
        w.box.logic.attachPhotos(["file://" + png, "file://" + bmp, "file:///nonexistent/x.png"]);
        const pending = () => w.store.composer.pending["a1"] || [];
        tryVerify(() => pending().length === 2, 5000);
        compare(pending()[0].name, "beach.png");
        compare(pending()[1].name, "scan.png");
        tryCompare(child(w.box, "chatError"), "text", "Some photos could not be read.", 5000);

        // A click on a pending picture opens the viewer on the box's pictures, at that one.
        const face = () => child(w.box, "pictureFace");
        tryVerify(() => face() !== null && face().visible, 5000, "no thumbnail showed");
        verify(!w.ui.sheets.galleryOpen);
        // The thumbnail is decoded on a worker, and its chip may be made
        // again when it arrives: click the chip there is until one opens it.
        tryVerify(() => {
            const f = face();
            if (f !== null && f.visible && !w.ui.sheets.galleryOpen)
                mouseClick(f);
            return w.ui.sheets.galleryOpen;
        }, 5000, "a click on the thumbnail did not open the viewer");
    }

    function test_focusRequests() {
        const w = open();
        const decoy = createTemporaryObject(decoyComponent, scene);
        decoy.forceActiveFocus();
        verify(!w.field.activeFocus);
        w.ui.requestMessageFocus();
        verify(w.field.activeFocus);
        verify(!w.ui.wantsMessageFocus);
    }

    // An agent's name is the user's text: tags in it show as written in the
    // empty box's prompt, and the prompt goes when the box has text.
    function test_placeholderShowsTagsAsWritten() {
        const w = open({ name: "<i>Ada</i> & <b>co</b>" });
        const prompt = child(w.box, "messagePlaceholder");
        verify(prompt.visible);
        compare(prompt.text, "Message <i>Ada</i> & <b>co</b>");
        // Whatever draws the prompt inside the field draws it as plain text.
        const drawn = [];
        for (let i = 0; i < w.field.children.length; ++i) {
            const item = w.field.children[i];
            if (item.visible && item.text !== undefined && String(item.text).indexOf("Ada") >= 0)
                drawn.push(item);
        }
        compare(drawn.length, 1);
        compare(drawn[0].textFormat, Text.PlainText);
        type("x");
        verify(!prompt.visible);
    }

    function test_eachAgentKeepsItsOwnBox() {
        const w = open({}, [{ id: "a2", name: "Grace" }]);
        type("for Ada");
        w.box.agentId = "a2";
        compare(w.field.text, "");
        compare(child(w.box, "messagePlaceholder").text, "Message Grace");
        type("for Grace");
        w.box.agentId = "a1";
        compare(w.field.text, "for Ada");
        compare(w.store.composer.drafts["a2"], "for Grace");
    }

    // With nothing to send the button fades, as far as its arrow still
    // reads, in the light look and the dark.
    function test_disabledSendPictures() {
        for (const dark of [false, true]) {
            appTheme.surroundingDark = dark;
            const w = open();
            const send = child(w.box, "sendButton");
            verify(!send.enabled);
            TestWait.forFrame(scene);
            grabImage(scene).save(TestComposer.screenshotPath(
                dark ? "composer-send-disabled-dark.png" : "composer-send-disabled-light.png"));
        }
        appTheme.surroundingDark = false;
    }

    function test_picture() {
        const w = open({ used: 850, window: 1000 }, [{ id: "a2", name: "Grace" }]);
        TestComposer.addUnsent(w.store, "a1", "Could you look at the failing build?", "The server is restarting.", 1,
                               false);
        TestComposer.quote(w.store, "a1", "peer", "The **deploy** finished, see `logs/today.txt`.", false, "a2");
        TestComposer.attach(w.store, "a1", "screenshot.png", true);
        TestComposer.attach(w.store, "a1", "quarterly-report-final-v2.pdf", false);
        tryVerify(() => (w.store.composer.pending["a1"] || []).every(f => f.ready), 5000);
        type("- ");
        tryCompare(w.field, "text", "• ");
        type("check the logs");
        keyClick(Qt.Key_Return, Qt.ShiftModifier);
        tryCompare(w.field, "text", "• check the logs\n• ");
        type("then restart");
        TestWait.forFrame(scene);
        const path = TestComposer.screenshotPath("composer.png");
        grabImage(scene).save(path);
    }
}
}
