import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The Server and Environments pages in a window's settings sheet: the rows
// of a connected server, the address section's save, the local server's
// switch and its questions, the banner, and renaming and removing
// environments. Each case saves screenshots.
Item {
    id: scene
    width: 1200
    height: 800

ViewTestCase {
    id: testCase
    name: "ServerPage"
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

    readonly property string local: "http://127.0.0.1:8800"

    // A window on these environments with the settings sheet open on `tab`.
    function openOn(saved, tab, waitForMain) {
        const environments = TestEnvironments.make(saved);
        environments.start();
        const state = createTemporaryObject(stateComponent, testCase, { source: environments });
        const root = createTemporaryObject(rootComponent, scene, { screenState: state, systemAppearance: null });
        if (waitForMain)
            tryVerify(() => findChild(root, "mainView") !== null, 10000, "the main view did not show");
        const ui = root.environmentRoot.ui;
        ui.sheets.settingsTabIndex = tab;
        ui.sheets.show(WindowSheets.SheetKind.Settings);
        tryVerify(() => findChild(root, "settingsSheet") !== null, 5000, "the sheet did not open");
        const sheet = findChild(root, "settingsSheet");
        tryCompare(sheet, "opened", true);
        return { root: root, ui: ui, sheet: sheet, state: state, environments: environments,
                 store: environments.currentStore, server: state.localServer };
    }

    function networkOf(address) {
        return { publicUrl: address, workspacePublicUrl: address.replace(":8800", ":8801"), fixed: false,
                 tailscale: { name: "desk", publicUrl: "https://desk.tail.ts.net:8800",
                              workspacePublicUrl: "https://desk.tail.ts.net:8801",
                              commands: ["tailscale serve --bg --https=8800 http://127.0.0.1:8800",
                                         "tailscale serve --bg --https=8801 http://127.0.0.1:8801"],
                              forwarded: false } };
    }

    function putBodies(address) {
        return TestEnvironments.requests(address).filter(r => r.method === "PUT").map(r => JSON.parse(r.body));
    }

    function test_connectedServerAndItsAddresses_data() {
        return [{ tag: "light", appearance: "light" }, { tag: "dark", appearance: "dark" }];
    }
    function test_connectedServerAndItsAddresses(data) {
        const address = TestEnvironments.serverWithSettings({ appearance: data.appearance }, 0);
        const network = networkOf("https://desk.tail.ts.net:8800");
        TestEnvironments.routeJson(address, "GET", "/api/network", network);
        TestEnvironments.routeJson(address, "PUT", "/api/network", network);
        const w = openOn([{ name: "Studio <b>PC</b>", url: address }], 9, true);
        const page = findChild(w.sheet, "serverSections");
        verify(page !== null);
        tryCompare(page.logic, "status", "Connected");
        compare(page.logic.header, "Server on Studio <b>PC</b>");
        compare(findChild(page, "thisComputerRow").visible, false);
        // On another port of this computer: no local server section, addresses editable.
        compare(findChild(page, "localServerHost").active, false);
        tryVerify(() => {
            const found = findChild(w.sheet, "otherDevicesSection");
            return found !== null && found.logic.loaded;
        }, 5000, "the addresses were not read");
        const devices = findChild(w.sheet, "otherDevicesSection");
        compare(devices.logic.readOnly, false);
        compare(devices.logic.tailscaleState, OtherDevicesModel.NotForwarded);
        compare(findChild(devices, "tailscaleCommands").visible, true);
        compare(findChild(devices, "useTailscale").visible, false);
        grabImage(w.root).save(TestEnvironments.screenshotPath("settings-server-" + data.tag + ".png"));

        // A typed address is sent trimmed with the Workspace on the next port.
        const save = findChild(devices, "saveAddresses");
        compare(save.enabled, false);
        devices.logic.address = "  https://studio.tail.ts.net:8800 ";
        devices.logic.workspaceAddress = "";
        tryCompare(save, "enabled", true);
        mouseClick(save);
        tryVerify(() => putBodies(address).length === 1, 5000);
        compare(putBodies(address)[0], { publicUrl: "https://studio.tail.ts.net:8800",
                                         workspacePublicUrl: "https://studio.tail.ts.net:8801" });
        tryCompare(devices.logic, "busy", false);
        // The answer puts the server's values back.
        compare(devices.logic.address, "https://desk.tail.ts.net:8800");

        mouseClick(findChild(devices, "stopAnswering"));
        tryVerify(() => putBodies(address).length === 2, 5000);
        compare(putBodies(address)[1], { publicUrl: null, workspacePublicUrl: null });
    }

    function test_localServerSwitchAndQuestions() {
        const w = openOn([{ name: "This Computer", url: local }], 9, false);
        TestEnvironments.setLocalServer(w.server, { state: "on", logFile: true, needsRestart: true });
        const page = findChild(w.sheet, "serverSections");
        tryVerify(() => findChild(page, "localServerSection") !== null, 5000);
        const section = findChild(page, "localServerSection");
        const runSwitch = findChild(section, "runServerSwitch");
        compare(runSwitch.checked, true);
        compare(findChild(section, "localStatus").text, "Starting…");
        compare(findChild(section, "showServerLog").visible, true);
        // Not connected: no other-devices section.
        compare(findChild(page, "otherDevicesHost").active, false);
        grabImage(w.root).save(TestEnvironments.screenshotPath("settings-server-local-on.png"));

        // Switching off only asks; cancelling leaves it on.
        mouseClick(runSwitch);
        tryCompare(section.stopDialog, "opened", true);
        compare(section.stopDialog.title, "Stop Ostrel’s server on this computer?");
        compare(runSwitch.checked, true);
        mouseClick(section.stopDialog.cancelButton);
        tryCompare(section.stopDialog, "visible", false);
        compare(section.logic.stopping, false);
        compare(runSwitch.checked, true);

        // The restart question and its action.
        TestEnvironments.setLocalServer(w.server, { state: "on", needsRestart: true, question: "portInUse" });
        const restart = findChild(section, "restartServerButton");
        mouseClick(restart);
        tryCompare(restart.dialog, "opened", true);
        compare(restart.dialog.title, "Something is still using Ostrel’s port. Restart anyway?");
        compare(restart.dialog.actionButton.text, "Restart anyway");
        mouseClick(restart.dialog.cancelButton);
        tryCompare(restart.dialog, "visible", false);
        compare(restart.logic.asking, false);

        // Off with a problem: the switch follows, the problem shows last.
        TestEnvironments.setLocalServer(w.server, { state: "off", problem: "The system could not end Ostrel’s old server. Restarting the computer will." });
        compare(runSwitch.checked, false);
        compare(findChild(section, "localStatus").text, "Not running");
        compare(findChild(section, "localNotice").text,
                "The system could not end Ostrel’s old server. Restarting the computer will.");
        compare(findChild(section, "showServerLog").visible, false);
        grabImage(w.root).save(TestEnvironments.screenshotPath("settings-server-local-off-problem.png"));
    }

    function test_bannerFollowsTheServer() {
        const w = openOn([{ name: "This Computer", url: local }], 0, false);
        w.sheet.close();
        const banner = findChild(w.root, "serverBanner");
        verify(banner !== null);
        compare(banner.visible, false);
        TestEnvironments.setLocalServer(w.server, { state: "on", stillStopping: true, canForceStop: true,
                                                    problem: "Something else." });
        compare(banner.visible, true);
        compare(findChild(banner, "bannerText").text, banner.logic.text);
        verify(banner.logic.text.startsWith("Ostrel’s old server has not ended"));
        compare(findChild(banner, "bannerShowLog").visible, true);
        compare(findChild(banner, "forceStopButton").visible, true);
        grabImage(w.root).save(TestEnvironments.screenshotPath("server-banner.png"));
        TestEnvironments.setLocalServer(w.server, { state: "on" });
        compare(banner.visible, false);
    }

    // Add Environment… and Pair with a Computer… open their sheets over the
    // settings; Escape closes each, back to the page.
    function test_environmentsPageOpensItsSheets() {
        const address = TestEnvironments.serverWithSettings({}, 0);
        const w = openOn([{ name: "Studio", url: address }], 8, true);
        const form = findChild(w.sheet, "environmentsForm");
        verify(form !== null);

        mouseClick(findChild(form, "addEnvironment"));
        tryVerify(() => findChild(form, "addEnvironmentView") !== null, 5000, "no add sheet");
        const add = findChild(form, "addEnvironmentView");
        tryCompare(add, "opened", true);
        grabImage(w.root).save(TestEnvironments.screenshotPath("settings-environments-add.png"));
        keyClick(Qt.Key_Escape);
        tryCompare(form, "adding", false);

        mouseClick(findChild(form, "pairEnvironment"));
        const popup = findChild(form, "pairPopup");
        tryCompare(popup, "opened", true);
        const sheet = findChild(popup, "pairDeviceSheet");
        verify(sheet, "no pairing sheet");
        verify(sheet.visible);
        compare(sheet.step, DevicePairingFlow.Reading);
        grabImage(w.root).save(TestEnvironments.screenshotPath("settings-environments-pair.png"));
        keyClick(Qt.Key_Escape);
        tryCompare(form, "pairing", false);
        verify(w.sheet.opened);
    }

    function test_environmentsPage_data() {
        return [{ tag: "light", appearance: "light" }, { tag: "dark", appearance: "dark" }];
    }
    function test_environmentsPage(data) {
        const address = TestEnvironments.serverWithSettings({ appearance: data.appearance }, 0);
        const w = openOn([{ name: "Studio", url: address },
                          { name: "Desk <i>x</i>", url: "https://desk.example:8800" }], 8, true);
        const form = findChild(w.sheet, "environmentsForm");
        verify(form !== null);
        compare(form.logic.rows.length, 2);
        compare(form.logic.rows[0].status, "On screen");
        compare(form.logic.rows[1].symbol, "network");
        const second = findChild(form, "environmentRow1");
        compare(findChild(second, "environmentName").text, "Desk <i>x</i>");
        compare(findChild(findChild(form, "environmentRow0"), "showEnvironment").visible, false);
        compare(findChild(second, "showEnvironment").visible, true);
        grabImage(w.root).save(TestEnvironments.screenshotPath("settings-environments-" + data.tag + ".png"));
        if (data.tag === "dark")
            return;

        // Rename through the menu: trimmed and kept.
        mouseClick(findChild(second, "environmentMenuButton"));
        const menu = findChild(second, "environmentMenu");
        tryCompare(menu, "opened", true);
        mouseClick(menu.itemAt(0));
        tryCompare(form.renameDialog, "opened", true);
        compare(form.renameDialog.contentItem.text, "Desk <i>x</i>");
        form.newName = "  Lab  ";
        mouseClick(form.renameButton);
        tryCompare(form.renameDialog, "visible", false);
        tryVerify(() => form.logic.rows[1].name === "Lab", 5000);

        // Remove asks first, naming it. The rows were made again for the new name.
        const renamed = findChild(form, "environmentRow1");
        mouseClick(findChild(renamed, "environmentMenuButton"));
        const again = findChild(renamed, "environmentMenu");
        tryCompare(again, "opened", true);
        mouseClick(again.itemAt(1));
        tryCompare(form.removeDialog, "opened", true);
        compare(form.removeDialog.title, "Remove Lab from this device?");
        mouseClick(form.removeDialog.actionButton);
        tryVerify(() => form.logic.rows.length === 1, 5000);
        compare(w.environments.count, 1);
    }
}
}
