import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The settings sheet of a window connected to a fake server: opening it from
// the rail, the search and its groups, the list's keys, "/", Escape, and the
// General page's reload choice.
Item {
    id: scene
    width: 1200
    height: 800

ViewTestCase {
    id: testCase
    name: "Settings"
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

    // A window on a fake server with these settings, its settings sheet open.
    function openSettings(settings, saveDelay) {
        const address = TestEnvironments.serverWithSettings(settings || {}, saveDelay || 0);
        const environments = TestEnvironments.make([{ name: "Studio", url: address }]);
        environments.start();
        const state = createTemporaryObject(stateComponent, testCase, { source: environments });
        const root = createTemporaryObject(rootComponent, scene, { screenState: state, systemAppearance: null });
        tryVerify(() => findChild(root, "mainView") !== null, 10000, "the main view did not show");
        const store = environments.currentStore;
        tryVerify(() => store.server.hasWorkspace, 5000, "the state was not read");
        const ui = root.environmentRoot.ui;
        const button = findChild(root, "settingsButton");
        mouseClick(button);
        tryVerify(() => findChild(root, "settingsSheet") !== null, 5000, "the sheet did not open");
        const sheet = findChild(root, "settingsSheet");
        tryCompare(sheet, "opened", true);
        return { address: address, root: root, ui: ui, store: store, sheet: sheet, environments: environments };
    }

    function type(text) {
        for (const c of text)
            keyClick(c);
    }

    function headers(sheet) {
        const out = [];
        const found = [];
        collect(sheet.tabList, "groupHeader", found);
        for (const h of found) {
            if (h.visible)
                out.push(h.text);
        }
        return out;
    }

    function collect(item, name, out) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i];
            if (child.objectName === name)
                out.push(child);
            collect(child, name, out);
        }
    }

    function visibleTabs(sheet) {
        const out = [];
        for (let tab = 0; tab < 12; ++tab) {
            const row = findChild(sheet.tabList, "tabRow" + tab);
            if (row !== null && row.visible)
                out.push(row.title);
        }
        return out;
    }

    function test_searchKeepsTheDataHeaderAndSelectsStorage() {
        const w = openSettings();
        compare(w.ui.sheets.settingsTabIndex, 0);
        compare(findChild(w.sheet, "pageTitle").text, "General");
        grabImage(w.root).save(TestEnvironments.screenshotPath("settings-general-light.png"));

        w.sheet.searchField.forceActiveFocus();
        type("storage");
        compare(w.sheet.logic.query, "storage");
        compare(visibleTabs(w.sheet), ["Storage"]);
        compare(headers(w.sheet), ["DATA"]);
        compare(w.ui.sheets.settingsTabIndex, 7);
        compare(findChild(w.sheet, "pageTitle").text, "Storage");
        grabImage(w.root).save(TestEnvironments.screenshotPath("settings-search-light.png"));

        // Emptying the search lists every tab and keeps the selection.
        w.sheet.logic.query = "";
        compare(visibleTabs(w.sheet).length, 12);
        compare(headers(w.sheet), ["DATA", "SYSTEM"]);
        compare(w.ui.sheets.settingsTabIndex, 7);
    }

    function test_noMatchKeepsThePage() {
        const w = openSettings();
        // Set whole: typing it would pass through "z", which matches "text size".
        w.sheet.logic.query = "zzz";
        const none = findChild(w.sheet, "noMatch");
        verify(none.visible);
        compare(none.text, "No settings match.");
        verify(!w.sheet.tabList.visible);
        compare(w.ui.sheets.settingsTabIndex, 0);
        compare(findChild(w.sheet, "pageTitle").text, "General");
    }

    function test_upAndDownWrap() {
        const w = openSettings();
        w.sheet.tabList.forceActiveFocus();
        keyClick(Qt.Key_Up);
        compare(w.ui.sheets.settingsTabIndex, 11);
        verify(w.sheet.logic.keyed);
        keyClick(Qt.Key_Down);
        compare(w.ui.sheets.settingsTabIndex, 0);
        keyClick(Qt.Key_End);
        compare(w.ui.sheets.settingsTabIndex, 11);
        keyClick(Qt.Key_Down);
        compare(w.ui.sheets.settingsTabIndex, 0);
        // A click hides the focus ring.
        mouseClick(findChild(w.sheet.tabList, "tabRow1"));
        compare(w.ui.sheets.settingsTabIndex, 1);
        verify(!w.sheet.logic.keyed);
    }

    function test_slashFocusesTheSearchButTypesIntoAField() {
        const w = openSettings();
        w.sheet.tabList.forceActiveFocus();
        keyClick("/");
        verify(w.sheet.searchField.activeFocus);
        compare(w.sheet.searchField.text, "");
        keyClick("/");
        compare(w.sheet.searchField.text, "/");
        // With Ctrl held it is left alone.
        w.sheet.tabList.forceActiveFocus();
        keyClick("/", Qt.ControlModifier);
        verify(!w.sheet.searchField.activeFocus);
    }

    function test_escapeClearsThenCloses() {
        const w = openSettings();
        w.sheet.tabList.forceActiveFocus();
        keyClick(Qt.Key_Down);
        compare(w.ui.sheets.settingsTabIndex, 1);
        w.sheet.searchField.forceActiveFocus();
        type("app");
        keyClick(Qt.Key_Escape);
        compare(w.sheet.logic.query, "");
        verify(w.sheet.opened);
        keyClick(Qt.Key_Escape);
        tryVerify(() => findChild(w.root, "settingsSheet") === null, 5000, "the sheet did not close");
        compare(w.ui.sheets.settingsTabIndex, 0);

        // Opened again it shows General.
        mouseClick(findChild(w.root, "settingsButton"));
        tryVerify(() => findChild(w.root, "settingsSheet") !== null, 5000);
        compare(findChild(findChild(w.root, "settingsSheet"), "pageTitle").text, "General");
    }

    function test_reloadChoiceIsEnabledOnlyWhenItCanBeSaved_data() {
        return [
            { tag: "older server", settings: {}, enabled: false,
              explanation: "Ostrel v1.4.0 always reloads the Workspace by itself" },
            { tag: "server knows it", settings: { workspaceUpdates: "manual" }, enabled: true,
              explanation: "When an agent’s turn ends, the Workspace offers a reload and waits for you to click it." }
        ];
    }

    function test_reloadChoiceIsEnabledOnlyWhenItCanBeSaved(data) {
        const w = openSettings(data.settings, 400);
        const page = w.sheet.page.page;
        verify(page !== null);
        const general = findChild(page, "generalSections");
        tryVerify(() => general.visible, 5000);
        const auto = findChild(general, "reloadSegment0");
        tryCompare(auto, "enabled", data.enabled, 5000);
        verify(findChild(general, "reloadExplanation").text.startsWith(data.explanation));
        compare(findChild(general, "versionRow").value, "v1.4.0");
        if (!data.enabled)
            return;

        // While the save runs every control of the page waits.
        mouseClick(auto);
        verify(!w.store.server.settingsSaving.idle);
        verify(!auto.enabled);
        tryVerify(() => w.store.server.settingsSaving.idle, 5000);
        verify(auto.enabled);
        verify(auto.chosen);
    }

    function test_darkScreenshots() {
        const w = openSettings({ appearance: "dark", workspaceUpdates: "auto" });
        grabImage(w.root).save(TestEnvironments.screenshotPath("settings-general-dark.png"));
        w.sheet.searchField.forceActiveFocus();
        type("key");
        grabImage(w.root).save(TestEnvironments.screenshotPath("settings-search-dark.png"));
        compare(visibleTabs(w.sheet), ["Shortcuts", "Secrets"]);
    }
}
}
