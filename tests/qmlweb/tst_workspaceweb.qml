import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The Workspace web view against pages served on 127.0.0.1: one web view per
// window that host views hand on without a new load, "Try again", links and
// windows that leave the page, and the page bridge.
Item {
    id: scene
    width: 1000
    height: 700

TestCase {
    id: testCase
    name: "WorkspaceWeb"
    when: windowShown

    Themed {
        id: testTheme
        systemAppearance: TestShell.appearance
    }
    Component {
        id: uiComponent
        AppUI {
            wide: true
            width: 1000
        }
    }
    Component {
        id: paneComponent
        WorkspacePane {
            width: scene.width
            height: scene.height
            theme: testTheme
            pageAllowed: true
        }
    }

    // Panes go before the window states they read.
    property var made: []
    function cleanup() {
        for (let i = made.length - 1; i >= 0; --i)
            made[i].destroy();
        made = [];
    }
    function make(component, parent, properties) {
        const object = component.createObject(parent, properties || {});
        made.push(object);
        return object;
    }

    // A window state whose canvas is ready for the test, and a pane on `page`.
    function open(page) {
        const ui = make(uiComponent, testCase);
        const canvas = WorkspaceRules.canvas(ui);
        TestWeb.prepare(canvas);
        const pane = make(paneComponent, scene, { ui: ui, pageUrl: page });
        tryVerify(() => canvas.webView !== null && canvas.webView.loadProgress === 100 && !canvas.loader.loading,
                  15000, "the page did not load");
        return { ui: ui, canvas: canvas, pane: pane, view: canvas.webView };
    }

    function runScript(view, script) {
        let done = false;
        let result;
        view.runJavaScript(script, function (value) {
            result = value;
            done = true;
        });
        tryVerify(() => done, 5000, "the script did not run");
        return result;
    }

    function test_placeOfTheLivePageForLooks() {
        const page = TestWeb.servePage("<script>localStorage.setItem('ostrel.theme', 'dark');"
                                       + "localStorage.setItem('ostrel.spaces.active', 'work');"
                                       + "localStorage.setItem('other', 'x');</script><p>Board</p>", "/board");
        const w = open(page + "/board?space=home#top");
        TestWeb.askPlace(w.canvas, page + "/");
        tryVerify(() => TestWeb.placed().found !== undefined, 5000, "no place came");
        const place = TestWeb.placed();
        verify(place.found);
        compare(place.path, "/board?space=home");
        compare(place.width, scene.width);
        compare(place.height, scene.height);
        compare(place.windowWidth, w.view.Window.window.width);
        compare(JSON.stringify(place.kept), JSON.stringify({ "ostrel.spaces.active": "work", "ostrel.theme": "dark" }));

        // Another server's page is no place for this Workspace.
        TestWeb.askPlace(w.canvas, "http://127.0.0.1:1/");
        tryVerify(() => TestWeb.placed().found !== undefined, 5000, "no answer came");
        verify(!TestWeb.placed().found);
    }

    function test_newHostViewsTakeTheSameViewWithoutALoad() {
        const page = TestWeb.servePage("<p>Board</p>");
        const w = open(page + "/");
        compare(TestWeb.requestCount(page), 1);
        runScript(w.view, "window.kept = 42");

        made.splice(made.indexOf(w.pane), 1);
        w.pane.destroy();
        const again = make(paneComponent, scene, { ui: w.ui, pageUrl: page + "/" });
        const host = findChild(again, "webCanvas");
        tryVerify(() => host !== null && w.view.parent === host);
        verify(w.canvas.webView === w.view);
        verify(TestWeb.barrier(page));
        compare(TestWeb.requestCount(page), 1);
        compare(runScript(w.view, "window.kept"), 42);
    }

    function test_tryAgainLoadsOnceMore() {
        const page = TestWeb.servePage("<p>Board</p>");
        TestWeb.dropNext(page);
        const ui = make(uiComponent, testCase);
        const canvas = WorkspaceRules.canvas(ui);
        TestWeb.prepare(canvas);
        const pane = make(paneComponent, scene, { ui: ui, pageUrl: page + "/" });
        const failure = findChild(pane, "workspaceFailure");
        tryVerify(() => failure.visible, 15000, "the failure was not shown");
        verify(findChild(pane, "workspaceFailureMessage").text !== "");
        compare(TestWeb.requestCount(page), 1);

        mouseClick(findChild(pane, "workspaceTryAgain"));
        compare(ui.reloads, 1);
        tryVerify(() => !failure.visible && !canvas.loader.loading, 15000, "the page did not load again");
        verify(TestWeb.barrier(page));
        compare(TestWeb.requestCount(page), 2);
    }

    // Clicked as a person would: only a click the user made reaches the
    // desktop's mail program.
    function test_outsideLinksLeaveThePageWhereItIs() {
        const block = "style='display:block;width:300px;height:60px;margin:0'";
        const page = TestWeb.servePage("<body style='margin:0'>"
                                       + "<a id='out' " + block + " href='https://example.org/news'>News</a>"
                                       + "<a id='mail' " + block + " href='mailto:ada@example.org'>Mail</a>"
                                       + "<a id='home' " + block + " href='/notes'>Notes</a></body>");
        const w = open(page + "/");
        mouseClick(w.view, 40, 30);
        tryVerify(() => TestWeb.opened().length === 1);
        mouseClick(w.view, 40, 90);
        tryVerify(() => TestWeb.opened().length === 2);
        compare(TestWeb.opened(), ["https://example.org/news", "mailto:ada@example.org"]);
        compare(String(w.view.url), page + "/");
        verify(TestWeb.barrier(page));
        compare(TestWeb.requestCount(page), 1);

        // A link at home navigates in place.
        mouseClick(w.view, 40, 150);
        tryVerify(() => TestWeb.requestCount(page, "/notes") === 1);
        compare(TestWeb.opened().length, 2);
    }

    function test_scriptsOpenNoWindows() {
        const page = TestWeb.servePage("<script>for (let i = 0; i < 50; ++i) window.open('https://example.org/' + i);"
                                       + "document.title = 'done';</script>");
        const w = open(page + "/");
        tryCompare(w.view, "title", "done");
        runScript(w.view, "for (let i = 0; i < 50; ++i) window.open('/again' + i)");
        compare(TestWeb.opened().length, 0);
        compare(String(w.view.url), page + "/");
    }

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

    function test_screenshotBesideAChat() {
        const page = TestWeb.servePage("<body style='margin:0;font:15px sans-serif;color:#2b2b2b'>"
            + "<div style='padding:28px'><h2 style='margin:0 0 16px'>Launch board</h2>"
            + "<div style='display:flex;gap:14px'>"
            + "<div style='flex:1;background:#fff6d8;border-radius:10px;padding:14px'><b>To do</b><p>Pricing page</p><p>Release notes</p></div>"
            + "<div style='flex:1;background:#dff1ff;border-radius:10px;padding:14px'><b>Doing</b><p>Sign-up flow</p></div>"
            + "<div style='flex:1;background:#e3f7e1;border-radius:10px;padding:14px'><b>Done</b><p>Landing page</p></div>"
            + "</div></div><script>document.title = 'drawn'</script></body>");
        const address = TestEnvironments.serverWithRoster([{ id: "a1", name: "Ada", state: "working" },
                                                           { id: "a2", name: "Grace", state: "idle" }], "a1");
        const environments = TestEnvironments.make([{ name: "Studio", url: address }]);
        environments.start();
        const state = createTemporaryObject(stateComponent, testCase, { source: environments });
        const root = createTemporaryObject(rootComponent, scene, { screenState: state, systemAppearance: null });
        tryVerify(() => findChild(root, "mainView") !== null, 10000, "the main view did not show");
        const pane = findChild(findChild(root, "mainView"), "workspacePane");
        compare(pane.canvas.webView, null);
        TestWeb.prepare(pane.canvas);
        pane.pageUrl = page + "/";
        pane.pageAllowed = true;
        tryVerify(() => pane.canvas.webView !== null && pane.canvas.webView.title === "drawn", 15000);
        wait(1000); // the engine's first frame reaches the window after the load
        grabImage(root).save(TestEnvironments.screenshotPath("workspace-beside-chat.png"));
    }

    // The main frame gets its handler's reply; a frame of another origin is
    // refused by the page's own script, and no handler runs for it.
    function test_bridgeAnswersTheMainFrameOnly() {
        const child = TestWeb.servePage("<script>"
            + "window.webkit.messageHandlers.ostrelTest.postMessage({ from: 'frame' })"
            + ".then(v => parent.postMessage(JSON.stringify(v), '*'));</script>");
        const page = TestWeb.servePage("<script>"
            + "window.answers = [];"
            + "window.addEventListener('message', e => window.answers.push('frame ' + e.data));"
            + "window.webkit.messageHandlers.ostrelTest.postMessage({ from: 'main' })"
            + ".then(v => window.answers.push('main ' + JSON.stringify(v)));"
            + "</script><iframe src='" + child + "/'></iframe>");
        const w = open(page + "/");
        tryVerify(() => runScript(w.view, "window.answers.length") === 2, 10000, "both answers did not arrive");
        const answers = runScript(w.view, "window.answers").slice().sort();
        compare(answers[0], 'frame {"state":"refused"}');
        compare(JSON.parse(answers[1].slice(5)), { echo: { from: "main" }, pageUrl: page + "/", frameUrl: page + "/" });
        compare(TestWeb.handled(), 1);
    }

    // The page's keys. A store to build the palette from; the page posts
    // through the bridge, and "ostrelTest" answers after everything it sent
    // before.
    Component {
        id: paletteComponent
        CommandPaletteModel {}
    }
    Component {
        id: forwarderComponent
        WorkspaceKeyForwarder {}
    }
    Component {
        id: fieldComponent
        TextInput {
            width: 200
            height: 30
        }
    }
    readonly property string register: "window.webkit.messageHandlers.ostrelKeys.postMessage({ shortcuts: ["
        + "{ shortcut: 'Mod+Shift+K', label: 'Open the board' }, { shortcut: 'Mod+K', label: 'Refused' }] });"
    readonly property string settle: "window.webkit.messageHandlers.ostrelTest.postMessage('settled')"
        + ".then(() => { window.settled = (window.settled || 0) + 1; });"

    function test_mainFrameShortcutsReachThePalette() {
        const page = TestWeb.servePage("<script>window.pressed = [];"
                                       + "window.ostrel = { press: e => window.pressed.push(e) };"
                                       + register + "</script>");
        const w = open(page + "/");
        tryVerify(() => w.ui.workspaceKeys.named.length === 1, 10000, "the shortcuts did not arrive");
        compare(w.ui.workspaceKeys.named[0], { shortcut: "Mod+Shift+K", label: "Open the board" });

        const environments = TestEnvironments.make([]);
        const palette = make(paletteComponent, testCase, { store: environments.currentStore, ui: w.ui });
        palette.query = "board";
        tryVerify(() => palette.visibleIds().indexOf("ws:Mod+Shift+K") >= 0);
        palette.choose(palette.visibleIds().indexOf("ws:Mod+Shift+K"));
        tryVerify(() => runScript(w.view, "window.pressed.length") === 1, 5000);
        compare(runScript(w.view, "window.pressed[0]"),
                { key: "k", code: "KeyK", metaKey: true, ctrlKey: false, altKey: false });

        // A new page starts with none.
        runScript(w.view, "location.href = '/notes'");
        tryVerify(() => w.ui.workspaceKeys.named.length === 0, 10000);
        compare(palette.visibleIds().indexOf("ws:Mod+Shift+K"), -1);
    }

    function test_otherOriginsAndFramesRegisterNothing() {
        // The main frame leaves for another server, whose page registers.
        const elsewhere = TestWeb.servePage("<script>" + register + settle + "</script>");
        const start = TestWeb.servePage("<p>Board</p>");
        const w = open(start + "/");
        // A link would open outside; a form's answer loads in place.
        runScript(w.view, "const f = document.createElement('form'); f.action = '" + elsewhere + "/';"
                  + "document.body.appendChild(f); f.submit();");
        tryVerify(() => String(w.view.url).startsWith(elsewhere + "/") && runScript(w.view, "window.settled") === 1,
                  10000, "the other page did not register");
        compare(w.ui.workspaceKeys.named.length, 0);

        // An inner frame of the Workspace's own page registers through no handler.
        const inner = TestWeb.servePage("<script>" + register + "parent.postMessage('posted', '*');</script>");
        const outer = TestWeb.servePage("<script>window.addEventListener('message', () => {" + settle + "});"
                                        + "</script><iframe src='" + inner + "/'></iframe>");
        const v = open(outer + "/");
        tryVerify(() => runScript(v.view, "window.settled") === 1, 10000, "the frame did not post");
        compare(v.ui.workspaceKeys.named.length, 0);
    }

    function test_forwardedKeysKeepTheirQuotes() {
        const page = TestWeb.servePage("<script>window.pressed = [];"
                                       + "window.ostrel = { press: e => window.pressed.push(JSON.stringify(e)) };"
                                       + "</script>");
        const w = open(page + "/");
        const environments = TestEnvironments.make([]);
        make(forwarderComponent, testCase, { store: environments.currentStore, ui: w.ui });
        const field = make(fieldComponent, scene, {});
        field.forceActiveFocus();
        keyClick(Qt.Key_QuoteDbl, Qt.ControlModifier | Qt.ShiftModifier);
        tryVerify(() => runScript(w.view, "window.pressed.length") === 1, 5000, "the key did not reach the page");
        compare(JSON.parse(runScript(w.view, "window.pressed[0]")),
                { key: "'", code: "Quote", metaKey: true, ctrlKey: false, altKey: false });
        compare(field.text, "");

        // With the web view focused the page gets the key itself.
        w.view.forceActiveFocus();
        keyClick(Qt.Key_K, Qt.ControlModifier | Qt.ShiftModifier);
        compare(runScript(w.view, "window.pressed.length"), 1);
    }

    function test_hapticsArePaced() {
        const page = TestWeb.servePage("<p>Board</p>");
        const w = open(page + "/");
        const tap = "window.webkit.messageHandlers.ostrelHaptics.postMessage({ kind: 'tap' });";
        let settled = 0;
        function post(script) {
            runScript(w.view, script + settle);
            settled += 1;
            tryVerify(() => runScript(w.view, "window.settled") === settled, 5000);
        }
        post(tap);
        compare(TestWeb.hapticsPlayed(), 1);
        TestShell.advance(30);
        post(tap + "window.webkit.messageHandlers.ostrelHaptics.postMessage({ kind: 'Tap' });");
        compare(TestWeb.hapticsPlayed(), 1);
        TestShell.advance(20);
        post(tap);
        compare(TestWeb.hapticsPlayed(), 2);
    }
}
}
