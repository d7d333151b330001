import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// What a screen reader finds on each screen, sheet and settings page, walked
// through the window's accessibility interfaces: every visible sentence is
// there named by its words (or inside the named element it belongs to), and
// every control and field has a name.
Item {
    id: scene
    width: 1200
    height: 800

ViewTestCase {
    id: testCase
    name: "AccessNames"
    when: windowShown

    Component {
        id: stateComponent
        ScreenState {}
    }
    Themed {
        id: sceneTheme
        systemAppearance: null
    }
    Component {
        id: noticeComponent
        LocalServerNoticeView {
            width: 440
            theme: sceneTheme
            watching: false
        }
    }
    Component {
        id: rootComponent
        RootView {
            width: scene.width
            height: scene.height
        }
    }

    // A running screen reader is there before the window's views are made
    // (scripts/with-screen-reader-bus gives the test one's bus).
    function initTestCase() {
        tryVerify(() => TestAccess.active(), 5000, "no screen reader's bus: run through scripts/with-screen-reader-bus");
    }

    function makeRoot(environments) {
        const state = createTemporaryObject(stateComponent, testCase, { source: environments });
        return createTemporaryObject(rootComponent, scene, { screenState: state, systemAppearance: null });
    }

    // A window on a fake server whose agent Ada (a1) has a short chat, with it selected.
    function connect() {
        const address = TestEnvironments.serverWithChat(6, 6, [], "", false);
        const environments = TestEnvironments.make([{ name: "Studio", url: address }]);
        environments.start();
        const root = makeRoot(environments);
        tryVerify(() => findChild(root, "mainView") !== null, 10000, "the main view did not show");
        const view = findChild(root, "mainView");
        tryCompare(findChild(view, "agentRows"), "count", 2, 5000);
        mouseClick(findChild(view, "agentRows").itemAt(0));
        tryVerify(() => findChild(view, "chatView") !== null && findChild(view, "chatView").chat.loaded, 5000,
                  "the chat did not load");
        return { address: address, root: root, view: view, ui: root.environmentRoot.ui,
                 store: environments.currentStore };
    }

    // Everything the window shows, the open sheets included.
    function expectAllNamed(what) {
        waitForRendering(scene);
        const missing = TestAccess.unnamed(scene.Window.contentItem);
        if (missing.length > 0)
            console.log(what + ":\n  " + missing.join("\n  "));
        verify(missing.length === 0, what + " leaves a screen reader without a name for:\n  " + missing.join("\n  "));
    }

    function openSheet(w, kind, agentId, name) {
        w.ui.sheets.show(kind, agentId || "");
        tryVerify(() => findChild(w.root, name) !== null, 5000, name + " did not open");
        const sheet = findChild(w.root, name);
        tryCompare(sheet, "opened", true, 2000);
        return sheet;
    }

    function test_welcome() {
        const root = makeRoot(TestEnvironments.make([]));
        const welcome = findChild(root, "welcomeView");
        tryCompare(findChild(welcome, "lookingIndicator"), "visible", false, 5000);
        expectAllNamed("the welcome screen");
    }

    function test_connect() {
        const root = makeRoot(TestEnvironments.make([{ name: "Studio", url: TestEnvironments.unreachableAddress() }]));
        tryVerify(() => findChild(root, "connectView") !== null, 5000);
        expectAllNamed("the connect screen");
    }

    function test_mainView() {
        const w = connect();
        expectAllNamed("the main view");
        w.root.width = 700;
        expectAllNamed("the narrow main view");
    }

    function test_chatSearch() {
        const w = connect();
        findChild(findChild(w.view, "chatView"), "searchButton").clicked();
        tryVerify(() => findChild(w.view, "searchField") !== null && findChild(w.view, "searchField").activeFocus,
                  2000, "the search field did not take the focus");
        expectAllNamed("the chat's search");
    }

    function test_usageLimits() {
        const w = connect();
        TestEnvironments.routeJson(w.address, "GET", "/api/usage", JSON.parse(TestAgents.usageReport()));
        const sheet = openSheet(w, WindowSheets.SheetKind.Usage, "", "usageSheet");
        tryVerify(() => findChild(sheet.contentItem, "cardGrid").visible, 5000);
        expectAllNamed("the usage sheet with its limits");
    }

    function test_clearChat() {
        const w = connect();
        w.ui.sheets.askToClear("a1", "Ada");
        tryVerify(() => findChild(w.view, "clearChatDialog") !== null && findChild(w.view, "clearChatDialog").opened,
                  2000);
        expectAllNamed("the question before clearing a chat");
    }

    // Pairing starts on the connect screen of an environment no longer
    // paired, and in the Environments settings.
    function test_pairing_data() {
        return [{ tag: "connect screen" }, { tag: "settings" }];
    }
    function test_pairing(data) {
        if (data.tag === "settings") {
            const w = connect();
            w.ui.sheets.settingsTabIndex = 8;
            const sheet = openSheet(w, WindowSheets.SheetKind.Settings, "", "settingsSheet");
            tryVerify(() => findChild(sheet, "pairEnvironment") !== null, 5000);
            mouseClick(findChild(sheet, "pairEnvironment"));
        } else {
            const root = makeRoot(TestEnvironments.make([{ name: "Studio", url: TestEnvironments.unreachableAddress() }]));
            tryVerify(() => findChild(root, "connectView") !== null, 5000);
            root.screenState.unpaired = true;
            const pair = findChild(root, "pairButton");
            tryCompare(pair, "visible", true);
            mouseClick(pair);
        }
        tryVerify(() => findChild(scene.Window.contentItem, "pairDeviceSheet") !== null, 2000,
                  "the pairing sheet did not open");
        expectAllNamed("the pairing sheet");
    }

    // This computer's server, in the states whose sentences differ.
    function test_localServerNotice_data() {
        return [
            { tag: "answers but cannot read", fields: { state: "on" }, answering: true, log: "listening on 8800",
              error: "Could not reach Ostrel at http://127.0.0.1:8800." },
            { tag: "did not start", fields: { state: "on", stuck: true }, log: "error: port in use" },
            { tag: "off", fields: { state: "off" } },
            { tag: "old server", fields: { state: "off", stillStopping: true, canForceStop: true,
                                           problem: "The system could not end Ostrel’s old server." } }
        ];
    }
    function test_localServerNotice(data) {
        const server = TestEnvironments.makeLocalServer();
        TestEnvironments.setLocalServer(server, data.fields);
        const state = createTemporaryObject(stateComponent, testCase, { connectError: data.error || "" });
        const view = createTemporaryObject(noticeComponent, scene, { screenState: state, server: server });
        view.notice.answering = data.answering === true;
        if (data.log)
            view.notice.setLogText(data.log);
        expectAllNamed("the local server notice (" + data.tag + ")");
    }

    function test_sheets_data() {
        return [
            { tag: "usage", kind: WindowSheets.SheetKind.Usage, name: "usageSheet" },
            { tag: "session", kind: WindowSheets.SheetKind.Session, agent: "a1", name: "sessionSheet" },
            { tag: "agent", kind: WindowSheets.SheetKind.Edit, agent: "a1", name: "agentEditorSheet" },
            { tag: "new agent", kind: WindowSheets.SheetKind.Connect, name: "agentEditorSheet" },
            { tag: "add environment", kind: WindowSheets.SheetKind.AddEnvironment, name: "addEnvironmentView" }
        ];
    }
    function test_sheets(data) {
        const w = connect();
        openSheet(w, data.kind, data.agent, data.name);
        expectAllNamed("the " + data.tag + " sheet");
    }

    function test_settingsPages_data() {
        const pages = ["general", "appearance", "notifications", "shortcuts", "secrets", "health", "usage",
                       "storage", "environments", "server", "devices", "updates"];
        return pages.map((page, tab) => ({ tag: page, tab: tab }));
    }
    function test_settingsPages(data) {
        const w = connect();
        w.ui.sheets.settingsTabIndex = data.tab;
        const sheet = openSheet(w, WindowSheets.SheetKind.Settings, "", "settingsSheet");
        tryVerify(() => sheet.page.page !== null, 5000);
        expectAllNamed("the " + data.tag + " settings page");
    }

    function test_settingsSearchWithoutMatches() {
        const w = connect();
        const sheet = openSheet(w, WindowSheets.SheetKind.Settings, "", "settingsSheet");
        const field = findChild(sheet, "settingsSearch");
        field.forceActiveFocus();
        for (const key of [Qt.Key_Z, Qt.Key_Q, Qt.Key_X])
            keyClick(key);
        tryVerify(() => findChild(sheet, "noMatch") !== null && findChild(sheet, "noMatch").visible);
        expectAllNamed("the settings search without matches");
    }

    function test_commandPalette() {
        const w = connect();
        w.ui.sheets.paletteOpen = true;
        tryVerify(() => findChild(w.view, "commandPalette") !== null, 2000);
        expectAllNamed("the command palette");
    }

    function test_workspacePanels_data() {
        return [{ tag: "history", panel: WindowLayout.Panel.History }, { tag: "logs", panel: WindowLayout.Panel.Logs }];
    }
    function test_workspacePanels(data) {
        const w = connect();
        w.ui.layout.panel = data.panel;
        tryVerify(() => findChild(w.view, "workspacePanel") !== null, 5000);
        expectAllNamed("the " + data.tag + " panel");
    }
}
}
