import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// Files and pictures in a real chat: a reply that names a file on this
// computer shows it as a link whose menu opens at a click (a picture file
// opens the viewer instead), a picture named in a reply opens the picture
// viewer among the reply's pictures, and a picture sent in the chat has a
// menu at a right click.
Item {
    id: scene
    width: 1100
    height: 760

ViewTestCase {
    id: testCase
    name: "ChatFiles"
    when: windowShown

    Component {
        id: stateComponent
        ScreenState {}
    }
    Component {
        id: rootComponent
        RootView {
            width: scene.width
            height: scene.height
        }
    }

    // A window on a fake server (on this computer) with the chat of Ada
    // open and a reply of hers that names `text`; or, with `attachments`
    // (pictures the server serves), a message of the user's carrying them.
    function open(text, attachments) {
        const address = TestEnvironments.serverWithChat(4, 4, [], "", false);
        const files = attachments || [];
        for (const file of files)
            TestEnvironments.servePicture(address, "/api/attachments/" + file.id, 200, 0);
        const environments = TestEnvironments.make([{ name: "Studio", url: address }]);
        environments.start();
        const state = createTemporaryObject(stateComponent, testCase, { source: environments });
        const root = createTemporaryObject(rootComponent, scene, { screenState: state, systemAppearance: null });
        tryVerify(() => findChild(root, "mainView") !== null, 10000, "the main view did not show");
        const view = findChild(root, "mainView");
        tryCompare(findChild(view, "agentRows"), "count", 2, 5000);
        mouseClick(findChild(view, "agentRows").itemAt(0));
        tryVerify(() => findChild(view, "chatView") !== null);
        const chat = findChild(view, "chatView");
        tryVerify(() => chat.chat.loaded, 5000, "the chat did not load");
        TestEnvironments.pushEvent(address, "message.upsert",
                                   { id: "m5", seq: 5, agentId: "a1", role: files.length > 0 ? "user" : "agent", text: text, status: "done",
                                     createdAt: "2024-05-01T10:00:00Z", attachments: files, activity: [] });
        tryVerify(() => chat.chat.newestId === "m5", 5000);
        return { root: root, view: view, chat: chat, ui: root.environmentRoot.ui, address: address };
    }

    // The text item of the chat whose shown text contains `needle`; drawn
    // text is shown as text once the pointer comes over it.
    function textWith(item, needle) {
        const found = shownWith(item, needle);
        if (found && found.formatter === undefined) {
            if (found.textItem === null)
                mouseMove(found, 4, found.height / 2);
            return found.textItem;
        }
        return found;
    }
    function shownWith(item, needle) {
        if ((item.formatter !== undefined || item.textItem !== undefined) && item.plainText !== undefined
            && item.plainText.indexOf(needle) >= 0)
            return item;
        for (let i = 0; i < item.children.length; ++i) {
            const found = shownWith(item.children[i], needle);
            if (found)
                return found;
        }
        return null;
    }

    // A real click on the shown words `words` of a text item.
    function clickWords(text, words) {
        const at = text.plainText.indexOf(words);
        verify(at >= 0, words);
        const r = text.positionToRectangle(at + 1);
        mouseClick(text, r.x + 1, r.y + r.height / 2);
    }

    function test_aFileNamedInAReplyOpensItsMenu() {
        const notes = TestFiles.writeFile("notes-from-the-long-afternoon-meeting.txt", "hello");
        verify(notes !== "");
        const w = open("The minutes are in `" + notes + "`, and `missing-file.txt` is not here.");
        verify(w.chat.serverOnThisComputer);
        tryVerify(() => textWith(w.chat, "missing-file.txt") !== null, 5000);
        const text = textWith(w.chat, "missing-file.txt");
        // The path becomes a link once it was looked up; the missing name stays plain.
        tryCompare(text.formatter, "linkCount", 1, 5000);
        verify(text.formatter.anchorOfText("notes-from-the-long") !== "");
        compare(text.formatter.anchorOfText("missing-file.txt"), "");

        clickWords(text, "notes-from-the-long");
        const menu = findChild(w.chat, "fileLinkMenu");
        tryVerify(() => menu.opened && menu.count === 5, 5000, "the file-link menu did not open");
        const titles = [];
        for (let i = 0; i < menu.count; ++i)
            titles.push(menu.itemAt(i).text);
        // The header is the path shortened to 27 characters, an ellipsis and 28.
        compare(titles[0].length, 56);
        verify(titles[0].endsWith("…" + "rom-the-long-afternoon-meeting.txt".slice(-28)), titles[0]);
        compare(titles.slice(1), ["Open", "Show in Folder", "", "Copy Path"]);
        // Wider than the least width, so the header shows whole.
        verify(menu.width > 220);
        for (let i = 0; i < menu.count; ++i) {
            const entry = menu.itemAt(i);
            verify(entry.contentItem.implicitWidth <= entry.availableWidth + 0.5, titles[i]);
        }
        TestWait.forFrame(w.root);
        grabImage(w.root).save(TestFiles.screenshotPath("chat-file-link-menu.png"));

        const before = TestFiles.revealed().length;
        menu.itemAt(2).triggered();
        tryVerify(() => TestFiles.revealed().length === before + 1, 5000);
        verify(TestFiles.revealed()[before].endsWith("/notes-from-the-long-afternoon-meeting.txt"));
        tryVerify(() => !menu.opened, 5000);
    }

    function test_aPictureInAReplyOpensTheViewer() {
        const first = TestFiles.writePicture("first.png", "#d04040");
        const second = TestFiles.writePicture("second.png", "#4060d0");
        const w = open("Two takes: ![First take](" + first + ") and ![Second take](" + second + ").");
        tryVerify(() => textWith(w.chat, "Second take") !== null, 5000);
        const text = textWith(w.chat, "Second take");
        compare(text.formatter.linkCount, 2);

        clickWords(text, "Second take");
        tryVerify(() => w.ui.sheets.galleryOpen, 5000, "the viewer did not open");
        const viewer = findChild(w.view, "pictureViewer");
        tryVerify(() => viewer !== null && viewer.visible, 5000);
        compare(findChild(viewer, "pictureTitle").text, "Second take");
        compare(findChild(viewer, "pictureCounter").text, "2 of 2");
        tryVerify(() => viewer.viewer.loaded, 10000, "the picture did not load");
        verify(findChild(viewer, "previousPicture").visible);
        TestWait.forFrame(w.root);
        const shot = grabImage(w.root);
        shot.save(TestFiles.screenshotPath("chat-picture-viewer.png"));
        // The cover is whole: beside the picture, where the chat's text
        // lies beneath, every pixel is the backdrop's.
        const backdrop = shot.pixel(220, 318);
        for (let x = 221; x < 380; ++x)
            verify(Qt.colorEqual(shot.pixel(x, 318), backdrop), "the chat shows through at " + x);

        keyClick(Qt.Key_Escape);
        verify(!w.ui.sheets.galleryOpen);
        tryVerify(() => findChild(w.view, "pictureViewer") === null || !findChild(w.view, "pictureViewer").visible);
    }

    function test_aFileLinkNamingAPictureOpensTheViewer() {
        const shot = TestFiles.writePicture("screen-shot.png", "#40a050");
        const w = open("The screenshot is `" + shot + "`.");
        tryVerify(() => textWith(w.chat, "screen-shot.png") !== null, 5000);
        const text = textWith(w.chat, "screen-shot.png");
        tryCompare(text.formatter, "linkCount", 1, 5000);

        clickWords(text, "screen-shot");
        tryVerify(() => w.ui.sheets.galleryOpen, 5000, "the viewer did not open");
        const viewer = findChild(w.view, "pictureViewer");
        tryVerify(() => viewer !== null && viewer.visible, 5000);
        compare(findChild(viewer, "pictureTitle").text, "screen-shot.png");
        verify(!findChild(w.chat, "fileLinkMenu").opened);
        tryVerify(() => viewer.viewer.loaded, 10000, "the picture did not load");
        keyClick(Qt.Key_Escape);
        verify(!w.ui.sheets.galleryOpen);
    }

    function test_aPictureSentInTheChatHasAMenu() {
        const w = open("Here is the chart.", [{ id: "p1", name: "chart.png", type: "image/png", size: 20480 }]);
        tryVerify(() => findChild(w.chat, "thumbnail") !== null, 5000);
        const thumb = findChild(w.chat, "thumbnail");
        tryVerify(() => thumb.ready, 5000, "the picture did not load");
        compare(thumb.Accessible.role, Accessible.Button);
        compare(thumb.Accessible.name, "chart.png");
        compare(thumb.Accessible.description, "Shows the picture large");

        const menu = findChild(w.chat, "fileLinkMenu");
        mouseClick(thumb, thumb.width / 2, thumb.height / 2, Qt.RightButton);
        tryVerify(() => menu.opened && menu.count === 3, 5000, "the picture's menu did not open");
        const titles = [];
        for (let i = 0; i < menu.count; ++i) {
            const entry = menu.itemAt(i);
            titles.push(entry.text);
            compare(entry.Accessible.role, Accessible.MenuItem);
            compare(entry.Accessible.name, entry.text);
            verify(entry.enabled, entry.text);
        }
        compare(titles, ["Preview", "Open in Browser", "Copy Image Address"]);
        verify(!w.ui.sheets.galleryOpen);
        TestWait.forFrame(w.root);
        grabImage(w.root).save(TestFiles.screenshotPath("chat-picture-menu.png"));

        menu.itemAt(2).triggered();
        tryVerify(() => !menu.opened, 5000);
        tryVerify(() => TestShell.clipboardText() === w.address + "/api/attachments/p1", 5000, TestShell.clipboardText());

        // "Preview" does what a click does: the viewer on the picture.
        mouseClick(thumb, thumb.width / 2, thumb.height / 2, Qt.RightButton);
        tryVerify(() => menu.opened && menu.count === 3, 5000);
        menu.itemAt(0).triggered();
        tryVerify(() => w.ui.sheets.galleryOpen, 5000, "the viewer did not open");
        const viewer = findChild(w.view, "pictureViewer");
        tryVerify(() => viewer !== null && viewer.visible, 5000);
        compare(findChild(viewer, "pictureTitle").text, "chart.png");
        keyClick(Qt.Key_Escape);
        verify(!w.ui.sheets.galleryOpen);
    }
}
}
