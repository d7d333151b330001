import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The Workspace pane of a window connected to a fake server: no web view in
// a launch that may not reach the page, and the side panels with the logs.
Item {
    id: scene
    width: 1200
    height: 800

TestCase {
    id: testCase
    name: "WorkspacePane"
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

    function connect() {
        const address = TestEnvironments.serverWithRoster([{ id: "a1", name: "Ada", state: "working" }], "a1");
        const environments = TestEnvironments.make([{ name: "Studio", url: address }]);
        environments.start();
        const state = createTemporaryObject(stateComponent, testCase, { source: environments });
        const root = createTemporaryObject(rootComponent, scene, { screenState: state, systemAppearance: null });
        tryVerify(() => findChild(root, "mainView") !== null, 10000, "the main view did not show");
        const view = findChild(root, "mainView");
        return { address: address, root: root, view: view, ui: root.environmentRoot.ui,
                 pane: findChild(view, "workspacePane") };
    }

    function test_noWebViewWhereThePageMayNotLoad() {
        const w = connect();
        verify(w.pane);
        verify(!w.pane.hasPage);
        compare(w.pane.canvas.webView, null);
        verify(!findChild(w.pane, "workspaceFixtureText").visible);
    }

    function test_logsPanel() {
        const w = connect();
        TestEnvironments.serveJson(w.address, "/api/workspace/logs", {
            backend: { state: "running", entry: "server.ts" },
            logs: ["listening on :8801", "GET /api/board 200 3ms", "GET /api/cards 200 5ms"],
            pageErrors: [{ at: "2025-01-01T00:00:00Z", message: "cards is not defined", source: "board.js:12",
                           page: "/board" }]
        });
        w.ui.panel = AppUI.Panel.Logs;
        const title = findChild(w.pane, "workspacePanelTitle");
        tryVerify(() => title !== null && title.text === "Logs");
        tryCompare(findChild(w.pane, "logsStatus"), "text", "Backend server.ts is running.", 5000);
        compare(findChild(w.pane, "logsPageErrors").text, "cards is not defined  (board.js:12)  [in frame /board]");
        compare(findChild(w.pane, "logsOutput").text,
                "listening on :8801\nGET /api/board 200 3ms\nGET /api/cards 200 5ms");
        compare(findChild(w.pane, "workspacePanel").width, 360);
        grabImage(w.root).save(TestEnvironments.screenshotPath("workspace-logs-panel.png"));

        w.ui.panel = AppUI.Panel.History;
        tryCompare(findChild(w.pane, "workspacePanelTitle"), "text", "Version history");
        mouseClick(findChild(w.pane, "workspacePanelClose"));
        compare(w.ui.panel, AppUI.Panel.None);
        tryVerify(() => findChild(w.pane, "workspacePanel") === null);
    }

    function test_narrowPanelSlidesInAndOut() {
        const w = connect();
        w.ui.wide = false;
        w.ui.panel = AppUI.Panel.History;
        const over = findChild(w.pane, "workspaceOverPanel");
        tryVerify(() => over.item !== null);
        tryCompare(over, "x", w.pane.width - over.panelWidth, 2000);
        w.ui.panel = AppUI.Panel.None;
        // It leaves by sliding out, still showing what it showed.
        verify(over.item !== null);
        compare(findChild(over.item, "workspacePanelTitle").text, "Version history");
        tryVerify(() => over.x > w.pane.width - over.panelWidth);
        tryVerify(() => over.item === null, 2000);
    }
}
}
