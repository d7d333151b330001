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

ViewTestCase {
    id: testCase
    name: "WorkspaceWeb"
    when: windowShown

    Themed {
        id: testTheme
        systemAppearance: TestShell.appearance
    }
    Component {
        id: windowComponent
        WindowState {
            services: Services
            Component.onCompleted: {
                ui.layout.wide = true;
                ui.layout.width = 1000;
            }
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
        const window = make(windowComponent, testCase);
        const ui = window.ui;
        const canvas = window.canvas;
        TestWeb.prepare(canvas);
        const pane = make(paneComponent, scene, { ui: ui, windowState: window, pageUrl: page });
        tryVerify(() => canvas.webView !== null && canvas.webView.loadProgress === 100 && !canvas.loader.loading,
                  15000, "the page did not load");
        return { window: window, ui: ui, canvas: canvas, pane: pane, view: canvas.webView };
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
        const again = make(paneComponent, scene, { ui: w.ui, windowState: w.window, pageUrl: page + "/" });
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
        const window = make(windowComponent, testCase);
        const ui = window.ui;
        const canvas = window.canvas;
        TestWeb.prepare(canvas);
        const pane = make(paneComponent, scene, { ui: ui, windowState: window, pageUrl: page + "/" });
        const failure = findChild(pane, "workspaceFailure");
        tryVerify(() => failure.visible, 15000, "the failure was not shown");
        verify(findChild(pane, "workspaceFailureMessage").text !== "");
        compare(TestWeb.requestCount(page), 1);

        mouseClick(findChild(pane, "workspaceTryAgain"));
        compare(window.reloads, 1);
        tryVerify(() => !failure.visible && !canvas.loader.loading, 15000, "the page did not load again");
        verify(TestWeb.barrier(page));
        compare(TestWeb.requestCount(page), 2);
    }

    // Where the web engine can't start, the failure view says why in place of
    // the page; no web view is made, and neither a reload nor a retry asks
    // for the page.
    function test_noWebEngineShowsWhyInPlaceOfThePage() {
        const page = TestWeb.servePage("<p>Board</p>");
        const window = make(windowComponent, testCase);
        const ui = window.ui;
        const canvas = window.canvas;
        TestWeb.refuseWebEngine(canvas);
        const pane = make(paneComponent, scene, { ui: ui, windowState: window, pageUrl: page + "/" });
        const failure = findChild(pane, "workspaceFailure");
        verify(failure.visible);
        compare(findChild(pane, "workspaceFailureMessage").text,
                "The Workspace can’t be shown while Ostrel runs as the root user.");
        verify(!findChild(pane, "workspaceTryAgain").visible);
        compare(findChild(pane, "webCanvas"), null);
        grabImage(pane).save(TestEnvironments.screenshotPath("workspace-no-web-engine.png"));

        ui.requestReload();
        canvas.loader.retryNow();
        verify(TestWeb.barrier(page));
        compare(TestWeb.requestCount(page), 0);
        compare(canvas.webView, null);
        verify(failure.visible);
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
        // The engine's first frame reaches the window after the load: wait
        // for the page's blue card in the window's picture.
        const web = pane.canvas.webView;
        const cardDrawn = () => {
            const shot = grabImage(root);
            const at = web.mapToItem(root, 0, 0);
            for (let y = Math.max(0, Math.ceil(at.y)); y < Math.min(shot.height, at.y + web.height); y += 6) {
                for (let x = Math.max(0, Math.ceil(at.x)); x < Math.min(shot.width, at.x + web.width); x += 6) {
                    if (Math.abs(shot.red(x, y) - 0xdf) <= 2 && Math.abs(shot.green(x, y) - 0xf1) <= 2
                            && shot.blue(x, y) >= 0xfd)
                        return true;
                }
            }
            return false;
        };
        tryVerify(cardDrawn, 15000, "the page never reached the window");
        grabImage(root).save(TestEnvironments.screenshotPath("workspace-beside-chat.png"));
    }

    // The strip under the window bar is the Workspace pane's own background,
    // its tint included, not a band of the theme's plain colour.
    function test_topStripIsThePanesOwnBackground() {
        const page = TestWeb.servePage("<body style='margin:0;background:#ffffff'><p>Board</p>"
            + "<script>document.title = 'drawn'</script></body>");
        const tint = Qt.rgba(0x20 / 255, 0x60 / 255, 0xd0 / 255, 0.7);
        const address = TestEnvironments.serverWithSettings({ panes: { workspace: { tint: "#2060d0", opacity: 70 } } },
                                                            0);
        const environments = TestEnvironments.make([{ name: "Studio", url: address }]);
        environments.start();
        const state = createTemporaryObject(stateComponent, testCase, { source: environments });
        const root = createTemporaryObject(rootComponent, scene, { screenState: state, systemAppearance: null });
        tryVerify(() => findChild(root, "mainView") !== null, 10000, "the main view did not show");
        const store = environments.currentStore;
        tryVerify(() => store.server.settings.panes.workspace.opacity === 70, 5000, "the settings were not read");
        const pane = findChild(findChild(root, "mainView"), "workspacePane");
        TestWeb.prepare(pane.canvas);
        pane.pageUrl = page + "/";
        pane.pageAllowed = true;
        tryVerify(() => pane.canvas.webView !== null && pane.canvas.webView.title === "drawn", 15000);
        const strip = findChild(pane, "workspaceTopStrip");
        verify(strip.visible);
        compare(strip.height, pane.topSpace);
        verify(strip.height > 0);

        const shot = grabImage(root);
        shot.save(TestEnvironments.screenshotPath("workspace-top-strip.png"));
        const at = strip.mapToItem(root, strip.width / 2, 1);
        const seen = shot.pixel(Math.round(at.x), Math.round(at.y));
        const expected = Qt.tint(pane.theme.palette.bg, tint);
        const near = (a, b) => Math.abs(a - b) <= 3 / 255;
        verify(near(seen.r, expected.r) && near(seen.g, expected.g) && near(seen.b, expected.b),
               "the strip shows " + seen + ", not the tinted " + expected);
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

    // ---- location ---------------------------------------------------------------------

    // A window state whose canvas has the fake location service, and a pane on `page`.
    function openWithLocation(page) {
        const window = make(windowComponent, testCase);
        const ui = window.ui;
        const canvas = window.canvas;
        TestWeb.prepare(canvas);
        TestWeb.useFakeLocation(canvas);
        const pane = make(paneComponent, scene, { ui: ui, windowState: window, pageUrl: page });
        tryVerify(() => canvas.webView !== null && canvas.webView.loadProgress === 100 && !canvas.loader.loading,
                  15000, "the page did not load");
        return { window: window, ui: ui, canvas: canvas, pane: pane, view: canvas.webView };
    }

    // Records what the page's calls answered in window.answers.
    readonly property string recorder: "<script>window.answers = [];"
        + "window.ok = p => window.answers.push('ok ' + JSON.stringify(p));"
        + "window.failed = e => window.answers.push('error ' + e.code + ' ' + e.message);</script>"

    // The main frame gets the fake's position; a frame of another origin is
    // refused without reaching the service.
    function test_locationForTheMainFrameOnly() {
        const child = TestWeb.servePage("<script>navigator.geolocation.getCurrentPosition("
            + "p => parent.postMessage('frame ok', '*'),"
            + "e => parent.postMessage('frame error ' + e.code + ' ' + e.message, '*'));</script>");
        const page = TestWeb.servePage(recorder + "<script>"
            + "window.addEventListener('message', e => window.answers.push(e.data));"
            + "</script><iframe src='" + child + "/'></iframe>");
        const w = openWithLocation(page + "/");
        tryVerify(() => runScript(w.view, "window.answers.length") === 1, 10000, "the frame got no answer");
        compare(runScript(w.view, "window.answers[0]"), "frame error 1 User denied Geolocation");
        compare(TestWeb.locationRequests(), 0);

        runScript(w.view, "navigator.geolocation.getCurrentPosition(ok, failed, { enableHighAccuracy: true })");
        tryVerify(() => TestWeb.locationRequests() === 1, 5000, "the main frame's request did not arrive");
        TestWeb.deliverPosition(47.37, 8.54, 25);
        tryVerify(() => runScript(w.view, "window.answers.length") === 2, 5000, "no position came");
        const answer = JSON.parse(runScript(w.view, "window.answers[1]").slice(3));
        compare(answer.coords.latitude, 47.37);
        compare(answer.coords.longitude, 8.54);
        compare(answer.coords.accuracy, 25);
        compare(answer.coords.altitude, null);
        compare(answer.timestamp, 1700000000000);
        compare(TestWeb.locationOutstanding(), 0);
    }

    // Bad arguments throw before anything is sent; option values are
    // clamped; a time-out of 0 answers only from the cache.
    function test_locationArgumentsAndTimeouts() {
        const page = TestWeb.servePage(recorder);
        const w = openWithLocation(page + "/");
        const thrown = script => runScript(w.view, "(function () { try { " + script + "; return 'no error'; }"
                                           + " catch (e) { return e.name + ': ' + e.message; } })()");
        compare(thrown("navigator.geolocation.getCurrentPosition()"),
                "TypeError: The success callback must be a function.");
        compare(thrown("navigator.geolocation.watchPosition(ok, 5)"),
                "TypeError: The error callback must be a function.");
        compare(thrown("navigator.geolocation.getCurrentPosition(ok, null, 5)"),
                "TypeError: The options must be an object.");
        compare(thrown("navigator.geolocation.getCurrentPosition(ok, null, { maximumAge: 10n })"),
                "TypeError: Cannot convert a BigInt value to a number");
        compare(TestWeb.locationOutstanding(), 0);
        compare(TestWeb.locationRequests(), 0);

        // A position one second old.
        runScript(w.view, "navigator.geolocation.getCurrentPosition(ok, failed, null)");
        tryVerify(() => TestWeb.locationRequests() === 1);
        TestWeb.deliverPosition(1, 2, 3);
        tryVerify(() => runScript(w.view, "window.answers.length") === 1);
        TestWeb.advanceLocationClock(1000);

        const cases = [
            { age: "'1000'", answer: "ok" },
            { age: "1e12", answer: "ok" },
            { age: "999.5", answer: "ok" },
            { age: "999.4", answer: "error 3 Timeout expired" },
            { age: "-5", answer: "error 3 Timeout expired" },
            { age: "'soon'", answer: "error 3 Timeout expired" },
            { age: "undefined", answer: "error 3 Timeout expired" }
        ];
        for (let i = 0; i < cases.length; ++i) {
            const before = runScript(w.view, "window.answers.length");
            runScript(w.view, "navigator.geolocation.getCurrentPosition(ok, failed, { timeout: 0, maximumAge: "
                      + cases[i].age + " })");
            tryVerify(() => runScript(w.view, "window.answers.length") === before + 1, 5000,
                      "no answer for maximumAge " + cases[i].age);
            const answer = runScript(w.view, "window.answers[window.answers.length - 1]");
            verify(answer.startsWith(cases[i].answer), cases[i].age + " gave " + answer);
        }
        // The timed-out requests were cancelled with the service; the
        // cached answers asked for no fix.
        tryVerify(() => TestWeb.locationOutstanding() === 0, 5000);
        compare(TestWeb.locationRequests(), 1 + 4);

        // A time-out above the longest single timer does not fire at once.
        // A timer past that limit would fire within a millisecond: one of
        // 50 ms set after it must come first.
        runScript(w.view, "navigator.geolocation.getCurrentPosition(ok, failed, { timeout: 3000000000 });"
                  + "setTimeout(() => window.answers.push('barrier'), 50)");
        tryVerify(() => runScript(w.view, "window.answers.length") === cases.length + 2);
        compare(runScript(w.view, "window.answers[window.answers.length - 1]"), "barrier");
        compare(TestWeb.locationRequests(), 6);
        TestWeb.deliverPosition(5, 6, 7);
        tryVerify(() => runScript(w.view, "window.answers.length") === cases.length + 3);
    }

    // A watch reports a position once until it changes, polling every five seconds.
    function test_locationWatchReportsChangesOnly() {
        const page = TestWeb.servePage(recorder);
        const w = openWithLocation(page + "/");
        compare(runScript(w.view, "window.watch = navigator.geolocation.watchPosition(ok, failed)"), 1);
        tryVerify(() => TestWeb.locationRequests() === 1);
        TestWeb.deliverPosition(10, 20, 30);
        tryVerify(() => runScript(w.view, "window.answers.length") === 1);

        tryVerify(() => TestWeb.locationRequests() === 2, 8000, "the watch did not poll again");
        TestWeb.deliverPosition(10, 20, 30);
        tryVerify(() => TestWeb.locationRequests() === 3, 8000, "the watch did not poll a third time");
        compare(runScript(w.view, "window.answers.length"), 1);
        TestWeb.deliverPosition(10, 20, 15);
        tryVerify(() => runScript(w.view, "window.answers.length") === 2);
        verify(runScript(w.view, "window.answers[1]").indexOf('"accuracy":15') > 0);

        // Cleared by its id as text, it polls no more: a request made after
        // its next poll would have started finds nothing else waiting.
        tryVerify(() => TestWeb.locationOutstanding() === 0);
        runScript(w.view, "navigator.geolocation.clearWatch('7'); navigator.geolocation.clearWatch('1');"
                  + "setTimeout(() => navigator.geolocation.getCurrentPosition(ok, () => window.answers.push('barrier'),"
                  + " { timeout: 0 }), 5000)");
        tryVerify(() => runScript(w.view, "window.answers.length") === 3, 8000, "the barrier did not come");
        compare(runScript(w.view, "window.answers[2]"), "barrier");
        tryVerify(() => TestWeb.locationOutstanding() === 0, 5000, "the cleared watch polled again");
    }

    // Hidden, the page cancels its requests and lets the app drop its
    // document; shown again from the cache, its single call fails and its
    // watch polls again.
    function test_locationPageHideAndShow() {
        const page = TestWeb.servePage(recorder);
        const w = openWithLocation(page + "/");
        runScript(w.view, "navigator.geolocation.getCurrentPosition(ok, failed);"
                  + "navigator.geolocation.watchPosition(ok, failed)");
        tryVerify(() => TestWeb.locationOutstanding() === 2, 5000);
        runScript(w.view, "window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: true }))");
        tryVerify(() => TestWeb.locationOutstanding() === 0, 5000, "the requests were not let go");
        TestWeb.deliverPosition(1, 2, 3);
        compare(runScript(w.view, "window.answers.length"), 0);

        runScript(w.view, "window.dispatchEvent(new PageTransitionEvent('pageshow', { persisted: true }))");
        tryVerify(() => runScript(w.view, "window.answers.length") === 1, 5000);
        compare(runScript(w.view, "window.answers[0]"), "error 2 Position unavailable");
        tryVerify(() => TestWeb.locationOutstanding() === 1, 5000, "the watch did not poll again");
    }

    // A refused permission ends a watch after one error.
    function test_locationRefusedEndsAWatch() {
        const page = TestWeb.servePage(recorder);
        const w = openWithLocation(page + "/");
        TestWeb.setLocationStatus(2);
        runScript(w.view, "navigator.geolocation.watchPosition(ok, failed)");
        tryVerify(() => runScript(w.view, "window.answers.length") === 1, 5000);
        compare(runScript(w.view, "window.answers[0]"), "error 1 User denied Geolocation");
        // Anything the watch sent after its next poll would be answered
        // before a request made later.
        runScript(w.view, "setTimeout(() => navigator.geolocation.getCurrentPosition(ok,"
                  + " () => window.answers.push('barrier')), 5000)");
        tryVerify(() => runScript(w.view, "window.answers.length") === 2, 8000, "the barrier did not come");
        compare(runScript(w.view, "window.answers[1]"), "barrier");
        compare(TestWeb.locationRequests(), 0);
    }
}
}
