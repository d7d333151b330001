import QtQuick
import QtQuick.Controls
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The attach menu's choosers, opened from the menu as a user opens them: the
// desktop's own chooser when one answers, Qt's own dialog when none does,
// and a plain error line when neither can be shown.
Item {
    id: scene
    width: 720
    height: 620

    Themed {
        id: appTheme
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

ViewTestCase {
    id: testCase
    name: "Choosers"
    when: windowShown

    readonly property int ready: 1
    readonly property string failedText: "Ostrel could not open the file chooser."

    function open() {
        const store = TestComposer.connect([{ id: "a1", name: "Ada" }]);
        tryCompare(store, "status", ready, 5000);
        tryCompare(store.agentList, "count", 1, 5000);
        const ui = createTemporaryObject(uiComponent, testCase);
        const box = createTemporaryObject(composerComponent, scene, { store: store, agentId: "a1", ui: ui });
        tryVerify(() => box.field.activeFocus, 2000, "the box did not take the focus");
        return { store: store, box: box, pending: () => (store.composer.pending["a1"] || []).map(f => f.name) };
    }

    function child(item, name) {
        const found = findChild(item, name);
        verify(found !== null, "no " + name);
        return found;
    }

    // Opens the paperclip's menu and clicks the entry.
    function pick(box, entry) {
        mouseClick(child(box, "attachButton"));
        const menu = child(box, "attachMenu");
        tryCompare(menu, "opened", true, 2000);
        const item = child(box, entry);
        mouseClick(item);
        tryCompare(menu, "visible", false, 2000);
    }

    function cleanup() {
        TestChooser.desktopChooser("none", []);
    }

    function test_desktopChooser_data() {
        return [
            { tag: "files", entry: "chooseFilesItem", title: "Choose Files", photos: false },
            { tag: "photos", entry: "photoLibraryItem", title: "Pictures", photos: true },
        ];
    }
    function test_desktopChooser(data) {
        const w = open();
        const png = TestComposer.makePicture("beach.png", "png");
        const other = data.photos ? TestComposer.makePicture("scan.bmp", "bmp") : TestComposer.makeFile("notes.txt", 40);
        TestChooser.desktopChooser("chosen", [png, other]);
        pick(w.box, data.entry);
        tryVerify(() => w.pending().length === 2, 5000);
        // Pictures the server could not show are re-encoded.
        compare(w.pending(), data.photos ? ["beach.png", "scan.png"] : ["beach.png", "notes.txt"]);
        const request = TestChooser.requests().slice(-1)[0];
        compare(request.title, data.title);
        verify(request.multiple);
        compare(request.filterName, data.photos ? "Pictures" : "");
        compare(request.mimeTypes.indexOf("image/png") >= 0, data.photos);
        compare(request.folder.toString() !== "", data.photos);
        verify(!child(w.box, "fileDialog").visible);
        verify(!child(w.box, "photoDialog").visible);
        compare(child(w.box, "chatError").text, "");
    }

    function test_desktopChooserAnswers_data() {
        return [
            { tag: "cancelled", answer: "cancelled", error: "" },
            { tag: "failed", answer: "failed", error: "Ostrel could not open the file chooser." },
        ];
    }
    function test_desktopChooserAnswers(data) {
        const w = open();
        for (const entry of ["chooseFilesItem", "photoLibraryItem"]) {
            TestChooser.desktopChooser(data.answer, []);
            pick(w.box, entry);
            tryCompare(child(w.box, "chatError"), "text", data.error, 2000);
            compare(w.pending().length, 0);
            verify(!child(w.box, "fileDialog").visible);
            verify(!child(w.box, "photoDialog").visible);
        }
    }

    // No desktop chooser ("none": none set, as in a test; "unavailable": no
    // portal answered): Qt's own dialog opens, and what it accepts is attached.
    function test_ownDialog_data() {
        return [
            { tag: "files, no chooser", answer: "none", entry: "chooseFilesItem", dialog: "fileDialog", photos: false },
            { tag: "photos, no chooser", answer: "none", entry: "photoLibraryItem", dialog: "photoDialog", photos: true },
            { tag: "files, no portal", answer: "unavailable", entry: "chooseFilesItem", dialog: "fileDialog", photos: false },
            { tag: "photos, no portal", answer: "unavailable", entry: "photoLibraryItem", dialog: "photoDialog", photos: true },
        ];
    }
    function test_ownDialog(data) {
        const w = open();
        TestChooser.desktopChooser(data.answer, []);
        const png = TestComposer.makePicture("dunes.png", "png");
        pick(w.box, data.entry);
        const dialog = child(w.box, data.dialog);
        tryCompare(dialog, "visible", true, 5000);
        compare(child(w.box, "chatError").text, "");
        // Choose the file in the dialog as a user does: its row, then "Open".
        dialog.currentFolder = "file://" + png.substring(0, png.lastIndexOf("/"));
        let row = null;
        tryVerify(() => (row = shown(Overlay.overlay, "dunes.png")) !== null, 5000, "the dialog lists no dunes.png");
        mouseClick(row);
        mouseClick(shown(Overlay.overlay, "Open"));
        tryCompare(dialog, "visible", false, 2000);
        tryVerify(() => w.pending().length === 1, 5000);
        compare(w.pending(), ["dunes.png"]);
    }

    // The visible item under `item` that shows `text`.
    function shown(item, text) {
        if (!item || !item.visible)
            return null;
        if (item.text === text && item.width > 0)
            return item;
        for (let i = 0; i < item.children.length; ++i) {
            const found = shown(item.children[i], text);
            if (found)
                return found;
        }
        return null;
    }

    // The window's controls draw from the theme as the app's window has them.
    function paintWindow(theme) {
        const palette = testCase.Window.window.palette;
        palette.window = theme.palette.bg;
        palette.windowText = theme.palette.ink;
        palette.base = theme.palette.surface;
        palette.alternateBase = theme.palette.panel;
        palette.text = theme.palette.ink;
        palette.button = theme.palette.surface;
        palette.buttonText = theme.palette.ink;
        palette.highlight = theme.palette.accent;
        palette.highlightedText = theme.palette.accentInk;
        palette.mid = theme.palette.line;
        palette.midlight = theme.palette.hover;
        palette.dark = theme.palette.muted;
        palette.light = theme.palette.panel;
    }

    // In the dark look Qt's own dialog opens in the home folder with its
    // path and its chosen row readable: the path on the theme's surface, the
    // row's text in its ink.
    function test_ownDialogInTheDarkLook() {
        appTheme.surroundingDark = true;
        paintWindow(appTheme);
        const w = open();
        TestChooser.desktopChooser("none", []);
        const notes = TestComposer.makeFile("notes.txt", 40);
        pick(w.box, "chooseFilesItem");
        const dialog = child(w.box, "fileDialog");
        tryCompare(dialog, "visible", true, 5000);
        compare(String(dialog.currentFolder), String(child(w.box, "fileDialogLook").startFolder("")));
        const title = findChild(Overlay.overlay, "dialogTitleBarLabel");
        verify(title, "no title");
        compare(title.text, "Choose Files");
        const pathField = title.parent.children[1];
        compare(pathField.background.color, appTheme.palette.surface);
        dialog.currentFolder = "file://" + notes.substring(0, notes.lastIndexOf("/"));
        let row = null;
        tryVerify(() => (row = findChild(Overlay.overlay, "fileDialogDelegate0")) !== null, 5000, "no rows");
        mouseClick(row);
        tryVerify(() => row.highlighted);
        compare(row.icon.color, appTheme.palette.ink);
        TestWait.forFrame(scene);
        grabImage(scene).save(TestComposer.screenshotPath("own-file-dialog-dark.png"));
        dialog.reject();
        tryCompare(dialog, "visible", false, 2000);
        appTheme.surroundingDark = false;
        paintWindow(appTheme);
    }

    // Qt's own dialog cannot load (a module it needs is missing): the error
    // line says so and nothing opens.
    function test_ownDialogCannotLoad_data() {
        return [
            { tag: "files", entry: "chooseFilesItem", dialog: "fileDialog" },
            { tag: "photos", entry: "photoLibraryItem", dialog: "photoDialog" },
        ];
    }
    function test_ownDialogCannotLoad(data) {
        const w = open();
        child(w.box, "dialogGuard").implementation = TestChooser.brokenQml();
        pick(w.box, data.entry);
        tryCompare(child(w.box, "chatError"), "text", failedText, 2000);
        verify(!child(w.box, data.dialog).visible);
        compare(w.pending().length, 0);
    }

    // A screen reader opens the paperclip's menu and picks "Choose Files"
    // through their press actions.
    function test_pressActionsChooseFiles() {
        const w = open();
        const notes = TestComposer.makeFile("notes.txt", 40);
        TestChooser.desktopChooser("chosen", [notes]);
        const button = child(w.box, "attachButton");
        verify(TestAccess.actions(button).indexOf("Press") >= 0, "the paperclip offers " + TestAccess.actions(button));
        verify(TestAccess.press(button));
        const menu = child(w.box, "attachMenu");
        tryCompare(menu, "opened", true, 2000);
        const entry = child(w.box, "chooseFilesItem");
        verify(TestAccess.actions(entry).indexOf("Press") >= 0, "Choose Files offers " + TestAccess.actions(entry));
        verify(TestAccess.press(entry));
        tryCompare(menu, "visible", false, 2000);
        tryVerify(() => w.pending().length === 1, 5000);
        compare(w.pending(), ["notes.txt"]);
        compare(TestChooser.requests().slice(-1)[0].title, "Choose Files");
    }

    // The menu opens above the paperclip, whole inside the window.
    function test_attachMenuFitsTheWindow() {
        const w = open();
        const button = child(w.box, "attachButton");
        mouseClick(button);
        const menu = child(w.box, "attachMenu");
        tryCompare(menu, "opened", true, 2000);
        const top = menu.contentItem.mapToItem(scene, 0, 0).y - menu.topPadding;
        verify(top >= 0, "the menu starts above the window: " + top);
        verify(top + menu.height <= button.mapToItem(scene, 0, 0).y, "the menu covers the paperclip");
        menu.close();
    }

    function test_picture() {
        const w = open();
        mouseClick(child(w.box, "attachButton"));
        tryCompare(child(w.box, "attachMenu"), "opened", true, 2000);
        TestWait.forFrame(scene);
        grabImage(scene).save(TestComposer.screenshotPath("composer-attach-menu.png"));
        child(w.box, "attachMenu").close();
    }
}
}
