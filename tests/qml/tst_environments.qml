import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The window over real environments and stores: which screen shows for what
// the user kept and how the server answers.
Item {
    id: scene
    width: 1000
    height: 760

ViewTestCase {
    id: testCase
    name: "Environments"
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

    function makeRoot(environments) {
        const state = createTemporaryObject(stateComponent, testCase, { source: environments });
        verify(state);
        const root = createTemporaryObject(rootComponent, scene, { screenState: state, systemAppearance: null });
        verify(root);
        return root;
    }

    function test_welcomeScreenWithNothingSaved() {
        const environments = TestEnvironments.make([]);
        const root = makeRoot(environments);
        const welcome = findChild(root, "welcomeView");
        verify(welcome);
        verify(welcome.visible);
        compare(findChild(root, "connectView"), null);
        // Nothing runs on this computer: the choices appear.
        tryCompare(findChild(welcome, "lookingIndicator"), "visible", false);
        verify(findChild(welcome, "connectButton").visible);
        compare(environments.count, 0);
        compare(findChild(welcome, "runButton").text, "Run Ostrel on This Computer");
        compare(welcome.screen.addressLabel, "Another computer’s Ostrel address");
        TestWait.forFrame(root);
        grabImage(scene).save(TestEnvironments.screenshotPath("welcome.png"));
    }

    function test_connectScreenOfADeviceNoLongerPaired() {
        const environments = TestEnvironments.make([{ name: "Studio", url: TestEnvironments.unreachableAddress() }]);
        const root = makeRoot(environments);
        const view = findChild(root, "connectView");
        verify(view);
        root.screenState.unpaired = true;
        const notice = findChild(view, "unpairedNotice");
        tryCompare(notice, "visible", true);
        compare(notice.text, "This computer is no longer paired with this Ostrel. Pair it again to use it here.");
        const pair = findChild(view, "pairButton");
        verify(pair.visible);
        compare(pair.text, "Pair with the Computer…");
        TestWait.forFrame(root);
        grabImage(scene).save(TestEnvironments.screenshotPath("connect-unpaired.png"));

        // The button opens the pairing sheet; Escape closes it.
        mouseClick(pair);
        const popup = findChild(view, "pairPopup");
        tryCompare(popup, "opened", true);
        const sheet = findChild(popup, "pairDeviceSheet");
        verify(sheet, "no pairing sheet");
        verify(sheet.visible);
        compare(sheet.step, DevicePairingFlow.Reading);
        waitForRendering(root);
        grabImage(scene).save(TestEnvironments.screenshotPath("connect-pairing.png"));
        keyClick(Qt.Key_Escape);
        tryCompare(popup, "visible", false);
        compare(view.pairing, false);

        // Add Environment… opens the window's add sheet.
        mouseClick(findChild(view, "addButton"));
        tryVerify(() => findChild(root, "addEnvironmentView") !== null, 5000, "no add sheet");
        tryCompare(findChild(root, "addEnvironmentView"), "opened", true);
    }

    // This computer's own server, not answering yet: its notice stands in
    // for the connecting rows.
    function test_connectScreenOfThisComputersServer() {
        const environments = TestEnvironments.make([{ name: "This Computer", url: "http://127.0.0.1:8800" }]);
        const root = makeRoot(environments);
        const view = findChild(root, "connectView");
        verify(view);
        verify(root.screenState.localServer !== null);
        tryVerify(() => findChild(view, "localServerNotice") !== null, 5000, "no local server notice");
        verify(findChild(view, "localServerNotice").visible);
        verify(!findChild(view, "connectingText").visible);
        waitForRendering(root);
        grabImage(scene).save(TestEnvironments.screenshotPath("connect-local-server.png"));
    }

    function test_connectScreenWhileTheServerCannotBeReached() {
        const address = TestEnvironments.unreachableAddress();
        const environments = TestEnvironments.make([{ name: "Studio", url: address }]);
        const root = makeRoot(environments);
        const view = findChild(root, "connectView");
        verify(view);
        compare(findChild(root, "welcomeView"), null);
        compare(findChild(view, "connectTitle").text, "Studio");
        compare(findChild(view, "connectingText").text, "Connecting to " + address + "…");

        environments.start();
        const failure = findChild(view, "failureNotice");
        tryCompare(failure, "visible", true);
        compare(failure.text, "Could not reach Ostrel at " + address
                + ". Check that it is running, and that this device can reach that address.");
        verify(!findChild(view, "connectingText").visible);
    }

    function test_removingTheOnlyEnvironmentLeadsToTheWelcomeScreen() {
        const environments = TestEnvironments.make([{ name: "Studio", url: TestEnvironments.unreachableAddress() }]);
        const root = makeRoot(environments);
        const view = findChild(root, "connectView");
        mouseClick(findChild(view, "removeButton"));
        const dialog = findChild(view, "removeDialog");
        tryCompare(dialog, "opened", true);
        compare(dialog.title, "Remove Studio from this device?");
        mouseClick(findChild(dialog, "confirmRemoveButton"));
        compare(environments.count, 0);
        tryVerify(() => findChild(root, "welcomeView") !== null);
    }

    function test_connectedServerShowsItsAgents() {
        const address = TestEnvironments.serverWithAgents(["Ada", "Grace"]);
        const environments = TestEnvironments.make([{ name: "Studio", url: address }]);
        const root = makeRoot(environments);
        verify(findChild(root, "connectView"));
        environments.start();
        tryVerify(() => findChild(root, "mainView") !== null);
        compare(findChild(root, "connectView"), null);
        const rows = findChild(findChild(root, "mainView"), "agentRows");
        tryCompare(rows, "count", 2);
        compare(rows.itemAt(0).name, "Ada");
        compare(rows.itemAt(1).name, "Grace");
    }
}
}
