import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The command palette, the window's keys and the app's menus over a window
// connected to a fake server.
Item {
    id: scene
    width: 1200
    height: 800

ViewTestCase {
    id: testCase
    name: "CommandPalette"
    when: windowShown

    readonly property var roster: [
        { id: "a1", name: "Ada", state: "working" },
        { id: "a2", name: "Grace", state: "idle" },
        { id: "a3", name: "<b>Linus</b>", state: "idle" }
    ]

    Component {
        id: stateComponent
        ScreenState {}
    }
    Component {
        id: rootComponent
        RootView {
            y: 40
            width: scene.width
            height: scene.height - 40
        }
    }
    Component {
        id: focusSpyComponent
        SignalSpy {
            signalName: "messageFocusRequested"
        }
    }
    Component {
        id: barComponent
        AppMenuBar {
            width: scene.width
        }
    }

    function connect() {
        const address = TestEnvironments.serverWithRoster(roster, "a1");
        const environments = TestEnvironments.make([{ name: "Studio", url: address }]);
        environments.start();
        const state = createTemporaryObject(stateComponent, testCase, { source: environments });
        const root = createTemporaryObject(rootComponent, scene, { screenState: state, systemAppearance: null });
        tryVerify(() => findChild(root, "mainView") !== null, 10000, "the main view did not show");
        const view = findChild(root, "mainView");
        tryCompare(findChild(view, "agentRows"), "count", 3, 5000);
        return { root: root, view: view, ui: root.environmentRoot.ui, store: environments.currentStore,
                 menus: root.environmentRoot.menus };
    }

    function openPalette(w) {
        keyClick(Qt.Key_K, Qt.ControlModifier);
        tryCompare(w.ui.sheets, "paletteOpen", true);
        const palette = findChild(w.view, "commandPalette");
        verify(palette);
        tryVerify(() => palette.field.activeFocus, 2000, "the field did not take the focus");
        return palette;
    }

    function typeText(text) {
        for (const c of text)
            keyClick(c);
    }

    function cleanup() {
        AppQuit.quitAction = undefined;
        Qt.styleHints.useHoverEffects = hoverEffects;
    }
    readonly property bool hoverEffects: Qt.styleHints.useHoverEffects

    function test_typingAndReturnOpenTheChatAfterClosing() {
        const w = connect();
        const palette = openPalette(w);
        // An empty field lists everything, under headings.
        compare(palette.model.visibleIds()[0], "go:a1");
        compare(findChild(palette, "paletteNoMatch").visible, false);
        grabImage(scene).save(TestEnvironments.screenshotPath("command-palette.png"));

        typeText("grac");
        compare(palette.model.query, "grac");
        compare(palette.model.visibleIds()[0], "go:a2");
        compare(palette.model.active, 0);
        grabImage(scene).save(TestEnvironments.screenshotPath("command-palette-query.png"));

        const order = [];
        const closed = () => order.push("closed:" + w.ui.sheets.paletteOpen);
        const selected = () => order.push("selected:" + w.store.chats.selectedID);
        w.ui.sheets.paletteOpenChanged.connect(closed);
        w.store.chats.selectedIDChanged.connect(selected);
        keyClick(Qt.Key_Return);
        compare(w.ui.sheets.paletteOpen, false);
        tryCompare(w.store.chats, "selectedID", "a2");
        compare(order[0], "closed:false");
        compare(order[1], "selected:a2");
        tryCompare(findChild(w.view, "chatView"), "agentId", "a2");
        w.ui.sheets.paletteOpenChanged.disconnect(closed);
        w.store.chats.selectedIDChanged.disconnect(selected);
    }

    // The panel's place, cap and shadow over the dimmed window.
    function test_panelSitsUnderTheTopOnAShadow() {
        const w = connect();
        const palette = openPalette(w);
        const panel = findChild(palette, "palettePanel");
        compare(findChild(palette, "paletteDim").opacity, 0.28);
        compare(panel.width, 600);
        compare(panel.x, (palette.width - 600) / 2);
        compare(panel.y, 70);
        // Every entry is more than fits: the whole panel stops at 460.
        verify(panel.contentHeight > 460);
        compare(panel.height, 460);
        const shadow = findChild(palette, "paletteShadow");
        compare([shadow.x, shadow.y, shadow.width, shadow.height], [panel.x, panel.y + 8, panel.width, panel.height]);
        compare([shadow.blur, shadow.strength, shadow.cornerRadius], [24, 0.22, 14]);
        verify(shadow.visible);

        // A short list: the panel is as high as what it holds.
        typeText("grac");
        compare(palette.model.count, 1);
        verify(panel.height < 460);
        compare(panel.height, panel.contentHeight);
        compare(findChild(palette, "paletteList").height, panel.height - panel.fixedHeight);
    }

    function test_escapeClosesWithoutRunning() {
        const w = connect();
        const before = w.store.chats.selectedID;
        const palette = openPalette(w);
        typeText("zzqq");
        const noMatch = findChild(palette, "paletteNoMatch");
        verify(noMatch.visible);
        compare(noMatch.text, "Nothing matches \u201Czzqq\u201D.");
        compare(noMatch.padding, 14);
        keyClick(Qt.Key_Return); // nothing to run
        compare(w.ui.sheets.paletteOpen, true);
        keyClick(Qt.Key_Escape);
        compare(w.ui.sheets.paletteOpen, false);
        tryVerify(() => findChild(w.view, "commandPalette") === null);
        compare(w.store.chats.selectedID, before);
    }

    function test_arrowsMoveAndWrap() {
        const w = connect();
        const palette = openPalette(w);
        keyClick(Qt.Key_Up);
        compare(palette.model.active, palette.model.count - 1);
        keyClick(Qt.Key_Down);
        compare(palette.model.active, 0);
        keyClick(Qt.Key_Down);
        compare(palette.model.active, 1);
    }

    function test_agentKeys() {
        const w = connect();
        const focus = createTemporaryObject(focusSpyComponent, testCase, { target: w.ui });
        keyClick(Qt.Key_3, Qt.ControlModifier);
        tryCompare(w.store.chats, "selectedID", "a3");
        keyClick(Qt.Key_1, Qt.ControlModifier);
        tryCompare(w.store.chats, "selectedID", "a1");
        compare(focus.count, 2);
    }

    function test_quitClosesTheSheetFirst() {
        const w = connect();
        const seen = [];
        AppQuit.quitAction = () => seen.push(w.ui.sheets.kind);
        keyClick(Qt.Key_Comma, Qt.ControlModifier);
        tryCompare(w.ui.sheets, "kind", WindowSheets.SheetKind.Settings);
        tryVerify(() => TestShell.anyWindowHasSheet(), 5000, "the settings sheet did not open");
        keyClick(Qt.Key_Q, Qt.ControlModifier);
        tryVerify(() => !TestShell.anyWindowHasSheet(), 5000, "the sheet stayed open");
        for (let i = 0; i < 5 && seen.length === 0; ++i)
            TestShell.advance(60);
        tryCompare(seen, "length", 1);
        compare(seen[0], WindowSheets.SheetKind.None);
    }

    function test_menus() {
        const w = connect();
        const bar = createTemporaryObject(barComponent, scene, { menuModel: w.menus });
        compare(bar.count, 5);
        const go = bar.menuAt(1);
        compare(go.title, "Go");
        mouseClick(bar.itemAt(1));
        tryCompare(go, "opened", true);
        // Agent names are shown as they are, never read as markup.
        let linus = null;
        for (let i = 0; i < go.count; ++i) {
            const item = go.itemAt(i);
            if (item.text === "<b>Linus</b>")
                linus = item;
        }
        verify(linus, "the agent's name was not listed as written");
        compare(linus.shortcutText, "Ctrl+3");
        grabImage(scene).save(TestEnvironments.screenshotPath("app-menu-go.png"));
        mouseClick(linus);
        tryCompare(w.store.chats, "selectedID", "a3");
        tryCompare(go, "opened", false);
    }

    // Every menu is as wide as its longest entry: no title or key is cut.
    function test_menusShowTheirEntriesWhole() {
        const w = connect();
        const bar = createTemporaryObject(barComponent, scene, { menuModel: w.menus });
        for (let m = 0; m < bar.count; ++m) {
            const menu = bar.menuAt(m);
            menu.open();
            tryCompare(menu, "opened", true);
            for (let i = 0; i < menu.count; ++i) {
                const item = menu.itemAt(i);
                if (item.objectName !== "appMenuEntry")
                    continue;
                TestWait.forFrame(item);
                const title = findChild(item, "appMenuEntryTitle");
                const key = findChild(item, "appMenuEntryKey");
                verify(!title.truncated, menu.title + ": \"" + item.text + "\" is cut");
                verify(title.width >= title.implicitWidth - 0.5, menu.title + ": \"" + item.text + "\" is narrowed");
                verify(key.mapToItem(item, key.width, 0).x <= item.width, menu.title + ": the key of \"" + item.text
                       + "\" sticks out");
            }
            if (m === 0)
                grabImage(scene).save(TestEnvironments.screenshotPath("app-menu-first.png"));
            menu.close();
            tryCompare(menu, "visible", false);
        }
    }

    // One click opens a menu every time, also after Escape closed it while
    // the pointer rested on its title; moving to another title while a menu
    // is open switches to that menu, and clicking a title switches too.
    function test_menuBarClicksAndMoves() {
        // As on a desktop with a pointer: the titles see it resting on them.
        Qt.styleHints.useHoverEffects = true;
        const w = connect();
        const bar = createTemporaryObject(barComponent, scene, { menuModel: w.menus });
        const menus = [bar.menuAt(0), bar.menuAt(1), bar.menuAt(2)];
        const shown = () => menus.map(menu => menu.visible);
        mouseMove(bar.itemAt(0));
        for (let round = 0; round < 3; ++round) {
            mouseClick(bar.itemAt(0));
            tryVerify(() => menus[0].opened, 2000, "round " + round + ": the click opened nothing");
            keyClick(Qt.Key_Escape);
            tryCompare(menus[0], "visible", false);
        }
        mouseClick(bar.itemAt(0));
        tryCompare(menus[0], "opened", true);
        mouseMove(bar.itemAt(1));
        tryVerify(() => menus[1].opened);
        compare(shown(), [false, true, false]);
        mouseClick(bar.itemAt(1));
        tryVerify(() => menus[1].opened);
        mouseClick(bar.itemAt(2));
        tryVerify(() => menus[2].opened);
        compare(shown(), [false, false, true]);
        keyClick(Qt.Key_Escape);
        tryCompare(menus[2], "visible", false);
    }
}
}
