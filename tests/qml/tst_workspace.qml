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

ViewTestCase {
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
        w.ui.layout.panel = WindowLayout.Panel.Logs;
        const title = findChild(w.pane, "workspacePanelTitle");
        tryVerify(() => title !== null && title.text === "Logs");
        tryCompare(findChild(w.pane, "logsStatus"), "text", "Backend server.ts is running.", 5000);
        compare(findChild(w.pane, "logsPageErrors").text, "cards is not defined  (board.js:12)  [in frame /board]");
        compare(findChild(w.pane, "logsOutput").text,
                "listening on :8801\nGET /api/board 200 3ms\nGET /api/cards 200 5ms");
        compare(findChild(w.pane, "workspacePanel").width, 360);
        grabImage(w.root).save(TestEnvironments.screenshotPath("workspace-logs-panel.png"));

        w.ui.layout.panel = WindowLayout.Panel.History;
        tryCompare(findChild(w.pane, "workspacePanelTitle"), "text", "Version history");
        mouseClick(findChild(w.pane, "workspacePanelClose"));
        compare(w.ui.layout.panel, WindowLayout.Panel.None);
        tryVerify(() => findChild(w.pane, "workspacePanel") === null);
    }

    function test_narrowPanelSlidesInAndOut() {
        const w = connect();
        w.ui.layout.wide = false;
        w.ui.layout.panel = WindowLayout.Panel.History;
        const over = findChild(w.pane, "workspaceOverPanel");
        tryVerify(() => over.item !== null);
        tryCompare(over, "x", w.pane.width - over.panelWidth, 2000);
        // It casts its shadow towards the page.
        const shadow = findChild(w.pane, "workspaceOverPanelShadow");
        verify(shadow.visible);
        compare([shadow.x, shadow.y, shadow.width, shadow.height], [over.x - 6, over.y, over.width, over.height]);
        compare([shadow.blur, shadow.strength], [20, 0.3]);
        grabImage(w.root).save(TestEnvironments.screenshotPath("workspace-narrow-panel.png"));
        w.ui.layout.panel = WindowLayout.Panel.None;
        // It leaves by sliding out, still showing what it showed.
        verify(over.item !== null);
        compare(findChild(over.item, "workspacePanelTitle").text, "Version history");
        tryVerify(() => over.x > w.pane.width - over.panelWidth);
        tryVerify(() => over.item === null, 2000);
        verify(!shadow.visible);
    }

    function versionFiles(count) {
        const files = [];
        for (let i = 0; i < count; ++i)
            files.push({ status: ["A", "M", "D", "R"][i % 4], path: "src/board/card" + i + ".ts" });
        return files;
    }

    // The versions, one opened to its files, its diff in a sheet, and an
    // older one restored after the confirmation.
    function test_historyPanel() {
        const w = connect();
        TestEnvironments.serveJson(w.address, "/api/workspace/history", { commits: [
            { hash: "c3", author: "Ada", date: "2025-03-05T14:07:09Z", subject: "Add the launch board",
              files: versionFiles(14) },
            { hash: "c2", author: "Someone", date: "2025-03-04T09:30:00Z", subject: "Sort cards by due date",
              files: versionFiles(2) },
            { hash: "c1", author: "Ada", date: "2025-03-03T08:00:00Z", subject: "First page", files: [] }
        ] });
        TestEnvironments.serveJson(w.address, "/api/workspace/versions/c3", { diff:
            "diff --git a/board.html b/board.html\nindex 83db48f..bf269f4 100644\n--- a/board.html\n"
            + "+++ b/board.html\n@@ -1,4 +1,5 @@\n <main>\n-  <h1>Board</h1>\n+  <h1>Launch board</h1>\n"
            + "+  <p class=\"lead\">Everything for Friday</p>\n </main>\n" });
        TestEnvironments.routeJson(w.address, "POST", "/api/workspace/restore", {});
        w.ui.layout.panel = WindowLayout.Panel.History;
        const list = findChild(w.pane, "historyList");
        tryVerify(() => list !== null && list.count === 3, 5000, "the versions did not load");
        const panel = findChild(w.pane, "historyPanel");

        tryVerify(() => list.itemAtIndex(0) !== null);
        const top = list.itemAtIndex(0);
        compare(findChild(top, "versionByline").text.endsWith(" · Current"), true);
        mouseClick(findChild(top, "versionHeader"));
        compare(panel.history.openHash, "c3");
        tryVerify(() => findChild(top, "versionMoreFiles").visible);
        compare(findChild(top, "versionMoreFiles").text, "and 2 more");
        verify(!findChild(top, "restoreVersion").visible);
        grabImage(w.root).save(TestEnvironments.screenshotPath("workspace-history-panel.png"));

        mouseClick(findChild(top, "viewChanges"));
        const sheet = findChild(panel, "diffSheet");
        tryVerify(() => sheet.opened, 3000);
        tryVerify(() => findChild(sheet.contentItem, "diffLines") !== null
                  && findChild(sheet.contentItem, "diffLines").count === 11, 5000, "the diff did not load");
        compare(findChild(sheet.contentItem, "diffTitle").text, "Add the launch board");
        TestWait.forFrame(sheet.contentItem);
        grabImage(sheet.contentItem.parent).save(TestEnvironments.screenshotPath("workspace-diff-sheet.png"));
        mouseClick(findChild(sheet.contentItem, "diffDone"));
        tryVerify(() => !sheet.visible);
        verify(!panel.history.viewing);

        const older = list.itemAtIndex(1);
        mouseClick(findChild(older, "versionHeader"));
        compare(panel.history.openHash, "c2");
        const restore = findChild(older, "restoreVersion");
        tryVerify(() => restore.visible);
        compare(restore.text, "Restore this version");
        mouseClick(restore);
        const dialog = findChild(panel, "restoreDialog");
        tryVerify(() => dialog.opened);
        const confirm = findChild(dialog.contentItem, "restoreConfirm");
        compare(confirm.text, "Restore “Sort cards by due date”");
        mouseClick(confirm);
        tryCompare(w.root.environmentRoot.windowState, "reloads", 1, 5000);
        tryVerify(() => !panel.history.busy);
        verify(!dialog.visible);
        const posted = TestEnvironments.requests(w.address).filter(r => r.method === "POST"
                                                                     && r.target === "/api/workspace/restore");
        compare(posted.length, 1);
        compare(JSON.parse(posted[0].body), { hash: "c2" });
    }
}
}
