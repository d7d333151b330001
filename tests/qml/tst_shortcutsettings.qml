import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The Shortcuts page of a window connected to a fake server: recording keys
// (a bound key does nothing meanwhile, Escape keeps the old one), a saved
// change, and resetting everything, the server's first.
Item {
    id: scene
    width: 1200
    height: 800

ViewTestCase {
    id: testCase
    name: "ShortcutSettings"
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

    // A window on a fake server with these settings, the Shortcuts page open.
    function openShortcuts(settings, saveDelay) {
        const address = TestEnvironments.serverWithSettings(settings || {}, saveDelay || 0);
        const environments = TestEnvironments.make([{ name: "Studio", url: address }]);
        environments.start();
        const state = createTemporaryObject(stateComponent, testCase, { source: environments });
        const root = createTemporaryObject(rootComponent, scene, { screenState: state, systemAppearance: null });
        tryVerify(() => findChild(root, "mainView") !== null, 10000, "the main view did not show");
        const store = environments.currentStore;
        tryVerify(() => store.server.hasWorkspace && store.server.settingsSaving.idle, 5000, "the state was not read");
        const ui = root.environmentRoot.ui;
        ui.sheets.settingsTabIndex = 3;
        ui.sheets.show(WindowSheets.SheetKind.Settings);
        tryVerify(() => findChild(root, "settingsSheet") !== null, 5000, "the sheet did not open");
        const sheet = findChild(root, "settingsSheet");
        tryCompare(sheet, "opened", true);
        tryVerify(() => sheet.page.page !== null && findChild(sheet.page.page, "shortcutSections") !== null);
        const page = findChild(sheet.page.page, "shortcutSections");
        return { address: address, root: root, ui: ui, store: store, sheet: sheet, page: page,
                 logic: page.logic, menus: root.environmentRoot.menus };
    }

    function cap(w, id) {
        return findChild(w.page, "keyCap_" + id);
    }
    // Starts recording from the keyboard, as the rows far down the page are.
    function record(w, id) {
        cap(w, id).forceActiveFocus();
        keyClick(Qt.Key_Space);
        compare(w.logic.recording, id);
    }
    function capText(w, id) {
        const sections = w.logic.sections;
        for (let i = 0; i < sections.length; ++i) {
            const rows = sections[i].rows;
            for (let j = 0; j < rows.length; ++j)
                if (rows[j].id === id)
                    return rows[j].keyCap;
        }
        return undefined;
    }
    function patches(w) {
        return TestEnvironments.requests(w.address).filter(r => r.method === "PATCH").map(r => JSON.parse(r.body));
    }

    function test_boundKeysDoNothingWhileRecording() {
        const w = openShortcuts();
        mouseClick(cap(w, "agent1"));
        compare(w.logic.recording, "agent1");
        verify(w.store.recordingShortcut);
        compare(capText(w, "agent1"), "Press keys…");
        compare(w.menus.recordingShortcut, true);

        // The palette's key is refused here, and the palette does not open.
        keyClick(Qt.Key_K, Qt.ControlModifier);
        compare(w.logic.error, "Ctrl+K is already Command palette. Change or remove that one first.");
        verify(!w.ui.sheets.paletteOpen);
        compare(w.logic.recording, "agent1");
        // "/" is taken too: the search keeps its text and the focus stays.
        keyClick("/");
        compare(w.sheet.searchField.text, "");
        compare(w.logic.error, "Hold Ctrl, Super or Alt with the key.");
        verify(findChild(w.page, "shortcutError").visible);
        TestWait.forFrame(w.root);
        grabImage(w.root).save(TestEnvironments.screenshotPath("settings-shortcuts-recording.png"));

        // Escape keeps the old keys, and leaves the sheet open.
        keyClick(Qt.Key_Escape);
        compare(w.logic.recording, "");
        compare(w.logic.error, "");
        verify(!w.store.recordingShortcut);
        compare(capText(w, "agent1"), "Ctrl+1");
        verify(w.sheet.opened);
        verify(TestEnvironments.barrier(w.address));
        compare(patches(w).length, 0);
        compare(w.menus.recordingShortcut, false);
    }

    // Recording belongs to the row that has the focus: it ends when the
    // focus goes to a field, along Tab or to another row, and the keys go
    // where the focus went. A redraw while recording leaves the row as it is.
    function test_recordingEndsWhenTheFocusMoves() {
        const w = openShortcuts();
        const agent1 = cap(w, "agent1");
        mouseClick(agent1);
        compare(w.logic.recording, "agent1");
        verify(agent1.activeFocus);
        keyClick(Qt.Key_K, Qt.ControlModifier); // refused: the page redraws with the message
        verify(findChild(w.page, "shortcutError").visible);
        compare(cap(w, "agent1"), agent1);
        verify(agent1.activeFocus);

        // Another row: it records instead.
        mouseClick(cap(w, "agent2"));
        compare(w.logic.recording, "agent2");
        verify(cap(w, "agent2").activeFocus);

        // Tab.
        keyClick(Qt.Key_Tab);
        compare(w.logic.recording, "");
        verify(!cap(w, "agent2").activeFocus);
        verify(!w.store.recordingShortcut);

        // A click into the search field, whose keys are its own again.
        mouseClick(agent1);
        compare(w.logic.recording, "agent1");
        mouseClick(w.sheet.searchField);
        compare(w.logic.recording, "");
        verify(!w.store.recordingShortcut);
        compare(w.menus.recordingShortcut, false);
        verify(w.sheet.searchField.activeFocus);
        keyClick(Qt.Key_A);
        compare(w.sheet.searchField.text, "a");
        verify(w.sheet.searchField.activeFocus);
        verify(TestEnvironments.barrier(w.address));
        compare(patches(w).length, 0);
    }

    function test_recordedKeysAreSaved() {
        const w = openShortcuts();
        record(w, "logs");
        keyClick(Qt.Key_L, Qt.ControlModifier | Qt.AltModifier);
        compare(w.logic.recording, "");
        tryVerify(() => patches(w).length === 1, 5000);
        compare(patches(w)[0], { shortcuts: { logs: "Mod+Alt+L" } });
        tryVerify(() => w.store.server.settingsSaving.idle, 5000);
        compare(capText(w, "logs"), "Ctrl+Alt+L");

        // Backspace removes a default: "None", with a way back to it.
        record(w, "usage");
        keyClick(Qt.Key_Backspace);
        tryVerify(() => patches(w).length === 2, 5000);
        compare(patches(w)[1], { shortcuts: { logs: "Mod+Alt+L", usage: null } });
        tryVerify(() => w.store.server.settingsSaving.idle, 5000);
        compare(capText(w, "usage"), "None");
        const reset = findChild(w.page, "reset_usage");
        verify(reset.visible);
        compare(reset.label, "Back to Ctrl+U");
    }

    function test_resetAllClearsTheServerFirst() {
        const w = openShortcuts({ shortcuts: { logs: "Mod+Alt+L" } }, 300);
        tryCompare(w.logic, "customised", true, 5000);
        // An environment shortcut, kept on this computer.
        record(w, "nextEnvironment");
        keyClick(Qt.Key_N, Qt.ControlModifier | Qt.AltModifier);
        compare(capText(w, "nextEnvironment"), "Ctrl+Alt+N");

        findChild(w.page, "resetAllShortcuts").forceActiveFocus();
        keyClick(Qt.Key_Space);
        tryVerify(() => patches(w).length === 1, 5000);
        compare(patches(w)[0], { shortcuts: {} });
        // This computer's shortcuts wait for the server's answer.
        compare(capText(w, "nextEnvironment"), "Ctrl+Alt+N");
        tryVerify(() => w.store.server.settingsSaving.idle, 5000);
        tryVerify(() => capText(w, "nextEnvironment") === "None", 5000);
        compare(capText(w, "logs"), "None");
        verify(!w.logic.customised);
        verify(!findChild(w.page, "resetAllShortcuts").visible);
    }
}
}
