import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// TestCase itself is never visible, so the views live in this item beside it.
Item {
    id: scene
    width: 1000
    height: 760

ViewTestCase {
    id: testCase
    name: "RootView"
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
    // Starts at no size, as a window's content does before the window lays it out.
    Component {
        id: unsizedRootComponent
        RootView {}
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    function makeState() {
        return createTemporaryObject(stateComponent, testCase);
    }

    function makeRoot(state) {
        const root = createTemporaryObject(rootComponent, scene, {
            screenState: state,
            systemAppearance: null
        });
        verify(root);
        return root;
    }

    function unreachable(state) {
        state.environments = [{ id: "a", name: "Studio", url: "https://studio.example.com:8800" }];
        state.selectedId = "a";
        state.serverURL = "https://studio.example.com:8800";
        state.connectError = "Could not reach Ostrel at https://studio.example.com:8800.";
    }

    // Every text item of the connect screen shows its text as it is: an
    // environment's name or a server's sentence is never read as markup.
    function test_textsArePlain() {
        const state = makeState();
        unreachable(state);
        state.environments = [{ id: "a", name: "<b>Studio</b>", url: "https://studio.example.com:8800" },
                              { id: "b", name: "Lab", url: "http://127.0.0.1:8800" }];
        const root = makeRoot(state);
        const connect = findChild(root, "connectView");
        verify(connect);
        mouseClick(findChild(connect, "switchButton"));
        const menu = findChild(connect, "switchMenu");
        tryCompare(menu, "opened", true);
        let checked = 0;
        const visit = item => {
            if (!item)
                return;
            if (item.textFormat !== undefined && typeof item.text === "string" && item.text.length > 0) {
                compare(item.textFormat, Text.PlainText, "markup read in “" + item.text + "”");
                ++checked;
            }
            const children = item.children;
            for (let i = 0; children && i < children.length; ++i)
                visit(children[i]);
            if (item.contentItem && item.contentItem !== item && item.contentItem.parent !== item)
                visit(item.contentItem);
        };
        visit(root);
        for (let i = 0; i < menu.count; ++i)
            visit(menu.itemAt(i));
        verify(checked > 3);
        menu.close();
    }

    function test_welcomeScreenWithoutEnvironment() {
        const root = makeRoot(makeState());
        const welcome = findChild(root, "welcomeView");
        verify(welcome);
        verify(welcome.visible);
        compare(findChild(root, "connectView"), null);
        tryCompare(findChild(welcome, "lookingIndicator"), "visible", false);

        // Connect waits for an address; typing one enables it.
        const connect = findChild(welcome, "connectButton");
        compare(connect.text, "Connect");
        verify(!connect.enabled);
        const input = findChild(welcome, "addressInput");
        mouseClick(input);
        keyClick(" ");
        verify(!connect.enabled);
        for (const key of "mac")
            keyClick(key);
        compare(input.text, " mac");
        verify(connect.enabled);

        // A copy without a server of its own cannot run one.
        const run = findChild(welcome, "runButton");
        verify(run.enabled);
        root.screenState.localServerMissing = true;
        verify(!run.enabled);
    }

    function test_connectScreenForAnUnreachableEnvironment() {
        const state = makeState();
        unreachable(state);
        const root = makeRoot(state);
        const view = findChild(root, "connectView");
        verify(view);
        compare(findChild(root, "welcomeView"), null);
        compare(findChild(view, "connectTitle").text, "Studio");

        const failure = findChild(view, "failureNotice");
        verify(failure.visible);
        compare(failure.text, "Could not reach Ostrel at https://studio.example.com:8800.");
        verify(!findChild(view, "connectingText").visible);

        // The store retries by itself; the screen follows it.
        state.connectError = "";
        verify(!failure.visible);
        const connecting = findChild(view, "connectingText");
        verify(connecting.visible);
        compare(connecting.text, "Connecting to https://studio.example.com:8800…");

        // One environment: no switch menu, but add and remove.
        verify(!findChild(view, "switchButton").visible);
        verify(findChild(view, "removeButton").visible);
        state.pinned = true;
        verify(!findChild(view, "removeButton").visible);
        verify(!findChild(view, "addButton").visible);
    }

    function test_removeAsksForTheActiveEnvironment() {
        const state = makeState();
        unreachable(state);
        const root = makeRoot(state);
        const spy = createTemporaryObject(spyComponent, testCase, { target: state, signalName: "removeRequested" });
        const view = findChild(root, "connectView");
        mouseClick(findChild(view, "removeButton"));
        const dialog = findChild(view, "removeDialog");
        tryCompare(dialog, "opened", true);
        compare(dialog.title, "Remove Studio from this device?");
        compare(spy.count, 0);
        mouseClick(findChild(dialog, "confirmRemoveButton"));
        compare(spy.count, 1);
        compare(spy.signalArguments[0][0], "a");
    }

    function test_switchMenuSelectsAnotherEnvironment() {
        const state = makeState();
        unreachable(state);
        state.environments = [{ id: "a", name: "Studio", url: "https://studio.example.com:8800" },
                              { id: "b", name: "Lab", url: "http://127.0.0.1:8800" }];
        const root = makeRoot(state);
        const spy = createTemporaryObject(spyComponent, testCase, { target: state, signalName: "selectRequested" });
        const view = findChild(root, "connectView");
        mouseClick(findChild(view, "switchButton"));
        const menu = findChild(view, "switchMenu");
        tryCompare(menu, "opened", true);
        compare(menu.count, 2);
        compare(menu.itemAt(0).text, "Studio");
        compare(menu.itemAt(1).text, "Lab");
        mouseClick(menu.itemAt(1));
        compare(spy.count, 1);
        compare(spy.signalArguments[0][0], "b");
    }

    // The window makes its content before it sizes it, and the user resizes
    // it later: the remove dialog follows each width without a binding loop
    // and grows when its title wraps.
    function test_removeDialogFollowsTheWidth() {
        failOnWarning(/Binding loop detected/);
        const state = makeState();
        unreachable(state);
        const root = createTemporaryObject(unsizedRootComponent, scene, { screenState: state, systemAppearance: null });
        verify(root);
        root.width = scene.width;
        root.height = scene.height;
        const view = findChild(root, "connectView");
        mouseClick(findChild(view, "removeButton"));
        const dialog = findChild(view, "removeDialog");
        tryCompare(dialog, "opened", true);
        compare(dialog.width, 420);
        // Its layouts settle in the frame it first shows in.
        TestWait.forFrame(root);
        const wide = dialog.height;

        root.width = 300;
        compare(dialog.width, 260);
        tryVerify(() => dialog.height > wide);
        root.width = 360;
        root.width = scene.width;
        tryCompare(dialog, "height", wide);
    }

    function test_screenFollowsTheState() {
        const state = makeState();
        const root = makeRoot(state);
        verify(findChild(root, "welcomeView"));
        unreachable(state);
        tryVerify(() => findChild(root, "connectView") !== null);
        state.workspaceReady = true;
        tryVerify(() => findChild(root, "mainView") !== null);
        tryVerify(() => findChild(root, "connectView") === null);
        state.environments = [];
        tryVerify(() => findChild(root, "welcomeView") !== null);
    }

    function test_eachEnvironmentGetsItsOwnInterfaceState() {
        const state = makeState();
        state.environments = [{ id: "a", name: "Studio", url: "https://a:8800" },
                              { id: "b", name: "Lab", url: "https://b:8800" }];
        state.selectedId = "a";
        const root = makeRoot(state);
        const first = root.environmentRoot.ui;
        first.sheets.show(WindowSheets.SheetKind.Settings);
        first.layout.chatWidth = 520;
        compare(first.sheets.identifier, "settings");

        state.selectedId = "b";
        const second = root.environmentRoot.ui;
        verify(second !== first);
        compare(second.sheets.kind, WindowSheets.SheetKind.None);
        compare(second.layout.chatWidth, 520);
        verify(findChild(root, "switchButton").visible);
    }

    function test_themeFollowsTheSettings() {
        const state = makeState();
        const root = makeRoot(state);
        verify(!root.theme.dark);
        compare(root.theme.palette.bg, Qt.color("#f5f5f4"));
        state.settings.appearance = "dark";
        state.settings.theme = "ocean";
        verify(root.theme.dark);
        compare(root.theme.palette.bg, Qt.color("#12161b"));
        compare(root.theme.palette.accent, Qt.color("#9cbcf0"));
    }
}
}
