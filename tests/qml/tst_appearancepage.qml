import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The Appearance and Usage pages in a window's settings sheet, against a
// fake server: the custom theme's editor under the cards, the text size
// buttons and what they send, a switch that shows the server's value, a
// pane's drag sent once after the quiet, and the Cursor usage switch.
// Screenshots in light and dark.
Item {
    id: scene
    width: 1200
    height: 900

ViewTestCase {
    id: testCase
    name: "AppearancePage"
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

    // A window on a fake server with these settings, its sheet open on `tab`.
    function openOn(settings, tab, saveDelay) {
        const address = TestEnvironments.serverWithSettings(settings, saveDelay || 0);
        const environments = TestEnvironments.make([{ name: "Studio", url: address }]);
        environments.start();
        const state = createTemporaryObject(stateComponent, testCase, { source: environments });
        const root = createTemporaryObject(rootComponent, scene, { screenState: state, systemAppearance: null });
        tryVerify(() => findChild(root, "mainView") !== null, 10000, "the main view did not show");
        const store = environments.currentStore;
        tryVerify(() => store.server.hasWorkspace, 5000, "the state was not read");
        const ui = root.environmentRoot.ui;
        ui.sheets.settingsTabIndex = tab;
        ui.sheets.show(WindowSheets.SheetKind.Settings);
        tryVerify(() => findChild(root, "settingsSheet") !== null, 5000, "the sheet did not open");
        const sheet = findChild(root, "settingsSheet");
        tryCompare(sheet, "opened", true);
        return { address: address, root: root, store: store, sheet: sheet };
    }

    // Scrolls the page's form so that `item` is on screen, then clicks it.
    function click(w, item) {
        const form = findChild(w.sheet, "settingsForm");
        const y = item.mapToItem(form.contentItem, 0, 0).y;
        form.contentY = Math.max(0, Math.min(y - 60, form.contentHeight - form.height));
        mouseClick(item);
    }

    function patches(address) {
        return TestEnvironments.requests(address).filter(r => r.method === "PATCH").map(r => JSON.parse(r.body));
    }

    function test_customThemeShownUnderTheCards_data() {
        return [{ tag: "light", appearance: "light" }, { tag: "dark", appearance: "dark" }];
    }
    function test_customThemeShownUnderTheCards(data) {
        const w = openOn({ appearance: data.appearance, theme: "custom",
                           customTheme: { base: "forest", accent: "#c0392b", tint: null } }, 1);
        const page = findChild(w.sheet, "appearanceSections");
        verify(page !== null);
        tryCompare(page.logic, "sectionsEnabled", true);
        compare(page.logic.appearanceIndex, data.appearance === "dark" ? 2 : 1);
        const editor = findChild(page, "customThemeSettings");
        verify(editor !== null);
        compare(findChild(editor, "saveCustomTheme").enabled, false);
        compare(editor.logic.baseIndex, 1);
        compare(findChild(editor, "accentUseBase").enabled, true);
        compare(findChild(editor, "tintUseBase").enabled, false);
        const custom = findChild(page, "themeOption5");
        compare(custom.option.selected, true);
        compare(findChild(custom, "checkmark").visible, true);
        compare(findChild(findChild(page, "themeOption0"), "checkmark").visible, false);
        // The chat pane open, to show its controls.
        findChild(page, "paneEffects1").expanded = true;
        TestWait.forFrame(page);
        grabImage(w.root).save(TestEnvironments.screenshotPath("settings-appearance-" + data.tag + ".png"));
        // The lower part: the background picture and the panes.
        const form = findChild(w.sheet, "settingsForm");
        form.contentY = form.contentHeight - form.height;
        TestWait.forFrame(page);
        grabImage(w.root).save(TestEnvironments.screenshotPath("settings-appearance-panes-" + data.tag + ".png"));

        // "Use base" shows the base's colour at once and enables the save.
        click(w, findChild(editor, "accentUseBase"));
        compare(editor.logic.accentSet, false);
        verify(findChild(editor, "saveCustomTheme").enabled);
        click(w, findChild(editor, "saveCustomTheme"));
        tryVerify(() => patches(w.address).length === 1, 5000);
        compare(patches(w.address)[0], { customTheme: { base: "forest", accent: null, tint: null } });

        // Another theme hides the editor at once.
        tryCompare(page.logic, "sectionsEnabled", true);
        click(w, findChild(page, "themeOption2"));
        tryVerify(() => findChild(page, "customThemeSettings") === null, 5000);
        tryVerify(() => patches(w.address).length === 2, 5000);
        compare(patches(w.address)[1], { theme: "ocean" });
    }

    function test_textSizesSendBothMembers() {
        const w = openOn({ fontSizes: { agents: 90, chat: 150 } }, 1);
        const page = findChild(w.sheet, "appearanceSections");
        tryCompare(page.logic, "sectionsEnabled", true);
        compare(findChild(page, "chatSizeValue").text, "150%");
        const increase = findChild(page, "chatSizeIncrease");
        click(w, increase);
        tryVerify(() => patches(w.address).length === 1, 5000);
        compare(patches(w.address)[0], { fontSizes: { agents: 90, chat: 160 } });
        tryCompare(findChild(page, "chatSizeValue"), "text", "160%");
        tryCompare(page.logic, "sectionsEnabled", true);
        compare(increase.enabled, false);
        compare(findChild(page, "agentsSizeReset").enabled, true);
        compare(findChild(page, "agentsSizeDecrease").Accessible.name, "Decrease agent list font size");
    }

    function test_aSwitchShowsTheServersValue() {
        // The server answers slowly: the switch waits for its answer.
        const w = openOn({ wrapCode: true }, 1, 300);
        const page = findChild(w.sheet, "appearanceSections");
        tryCompare(page.logic, "sectionsEnabled", true);
        const wrap = findChild(page, "wrapCode");
        compare(wrap.checked, true);
        click(w, wrap);
        compare(wrap.checked, true);
        verify(!page.logic.sectionsEnabled);
        verify(!wrap.enabled);
        tryVerify(() => patches(w.address).length === 1, 5000);
        compare(patches(w.address)[0], { wrapCode: false });
        tryCompare(wrap, "checked", false, 5000);
        // Panes stay usable while a save runs.
        compare(page.logic.panesEnabled, true);
    }

    function test_aPaneDragIsOneRequest() {
        const w = openOn({}, 1);
        const page = findChild(w.sheet, "appearanceSections");
        tryCompare(page.logic, "panesEnabled", true);
        const pane = findChild(page, "paneEffects2");
        pane.expanded = true;
        for (let blur = 13; blur <= 20; ++blur) {
            pane.logic.setBlur(blur);
            TestShell.advance(100);
        }
        compare(findChild(pane, "blurValue").text, "20 px");
        compare(w.store.server.settings.panes.workspace.blur, 20);
        verify(TestEnvironments.barrier(w.address));
        compare(patches(w.address).length, 0);
        TestShell.advance(250);
        tryVerify(() => patches(w.address).length === 1, 5000);
        compare(patches(w.address)[0], { panes: { workspace: { opacity: 82, blur: 20, glass: false, tint: null } } });
        compare(findChild(pane, "resetPane").enabled, true);
    }

    function test_cursorUsage_data() {
        return [{ tag: "light", appearance: "light" }, { tag: "dark", appearance: "dark" }];
    }
    function test_cursorUsage(data) {
        const w = openOn({ appearance: data.appearance, cursorUsage: false }, 6);
        const page = findChild(w.sheet, "usageSections");
        verify(page !== null);
        tryCompare(page.logic, "enabled", true);
        compare(findChild(page, "usageExplanation").visible, true);
        verify(findChild(page, "usageExplanation").plainText.startsWith("With this on, Ostrel opens cursor-agent"));
        grabImage(w.root).save(TestEnvironments.screenshotPath("settings-usage-" + data.tag + ".png"));
        click(w, findChild(page, "cursorUsage"));
        tryVerify(() => patches(w.address).length === 1, 5000);
        compare(patches(w.address)[0], { cursorUsage: true });
        tryCompare(findChild(page, "cursorUsage"), "checked", true);
    }

    function test_olderServerUsage() {
        const w = openOn({ cursorUsage: null }, 6);
        const page = findChild(w.sheet, "usageSections");
        tryVerify(() => findChild(page, "usageFooter").visible, 5000);
        verify(findChild(page, "usageFooter").text.endsWith("always reads Cursor’s usage. Update Ostrel on that computer to choose."));
        compare(findChild(page, "cursorUsage").enabled, false);
        compare(findChild(page, "cursorUsage").checked, false);
    }
}
}
