import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The Updates page in a window's settings sheet, against a fake server that
// is not this computer's: the app's section without configured updates, the
// server's own channel picker and what a choice sends, the app's channel
// never reaching another server, the update notice with its links, and a
// feed check. Screenshots in light and dark.
Item {
    id: scene
    width: 1200
    height: 900

ViewTestCase {
    id: testCase
    name: "UpdatesPage"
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

    function openOn(settings) {
        const address = TestEnvironments.serverWithSettings(settings, 0);
        const environments = TestEnvironments.make([{ name: "Studio", url: address }]);
        environments.start();
        const state = createTemporaryObject(stateComponent, testCase, { source: environments });
        const root = createTemporaryObject(rootComponent, scene, { screenState: state, systemAppearance: null });
        tryVerify(() => findChild(root, "mainView") !== null, 10000, "the main view did not show");
        const store = environments.currentStore;
        tryVerify(() => store.server.hasWorkspace, 5000, "the state was not read");
        const ui = root.environmentRoot.ui;
        ui.sheets.settingsTabIndex = 11;
        ui.sheets.show(WindowSheets.SheetKind.Settings);
        tryVerify(() => findChild(root, "settingsSheet") !== null, 5000, "the sheet did not open");
        const sheet = findChild(root, "settingsSheet");
        tryCompare(sheet, "opened", true);
        return { address: address, root: root, store: store, sheet: sheet };
    }

    function patches(address) {
        return TestEnvironments.requests(address).filter(r => r.method === "PATCH").map(r => JSON.parse(r.body));
    }

    function test_anotherServer_data() {
        return [{ tag: "light", appearance: "light" }, { tag: "dark", appearance: "dark" }];
    }
    function test_anotherServer(data) {
        const w = openOn({ appearance: data.appearance, updateChannel: "stable" });
        const page = findChild(w.sheet, "updatesSections");
        verify(page !== null);
        tryCompare(page.logic, "serverChannelEnabled", true);
        // Updates are not configured in a test build.
        compare(findChild(page, "notConfigured").visible, true);
        compare(findChild(page, "appChannel").visible, false);
        verify(page.logic.appHeader.startsWith("This Computer app ("));
        // Not this computer's server: its own picker and footer.
        compare(page.logic.follows, false);
        compare(findChild(page, "serverChannel").visible, true);
        compare(page.logic.serverFooter, "Tested public releases.");
        compare(page.logic.whereToUpdate, "");

        TestEnvironments.offerServerUpdate(w.store, "1.5.0");
        tryCompare(findChild(page, "serverNotice"), "visible", true);
        compare(page.logic.serverNotice, "Ostrel v1.5.0 is available for this server.");
        compare(findChild(page, "notesLink").visible, false);
        TestWait.forFrame(page);
        grabImage(w.root).save(TestEnvironments.screenshotPath("settings-updates-" + data.tag + ".png"));

        // The app's channel never reaches another server; the server's own picker does.
        page.logic.chooseAppChannel(1);
        verify(TestEnvironments.barrier(w.address));
        compare(patches(w.address).length, 0);
        mouseClick(findChild(page, "serverChannelSegment1"));
        tryVerify(() => patches(w.address).length === 1, 5000);
        compare(patches(w.address)[0], { updateChannel: "beta" });
        tryCompare(page.logic, "serverChannelIndex", 1);
        tryCompare(page.logic, "serverChannelEnabled", true);
        compare(page.logic.serverFooter, "Pre-releases before public rollout, plus stable updates.");
        // Choosing the channel it has sends nothing.
        mouseClick(findChild(page, "serverChannelSegment1"));
        verify(TestEnvironments.barrier(w.address));
        compare(patches(w.address).length, 1);
    }

    function test_aFeedCheckThatFails() {
        const w = openOn({});
        const page = findChild(w.sheet, "updatesSections");
        tryCompare(page.logic, "checkEnabled", true);
        // The fake server has no feed route: the check fails with its sentence.
        mouseClick(findChild(page, "checkServerFeed"));
        tryVerify(() => page.logic.checkError !== "", 5000);
        compare(page.logic.checkButton, "Check Server Feed");
        compare(page.logic.checkEnabled, true);
        compare(findChild(page, "checkError").visible, true);
    }
}
}
