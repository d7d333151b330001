import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The Secrets, Notifications, Storage and Apple Health pages in a window's
// settings sheet against a fake server: what each shows and its main
// actions. Each case saves screenshots.
Item {
    id: scene
    width: 1200
    height: 800

ViewTestCase {
    id: testCase
    name: "DataPages"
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

    // A window on one server with the settings sheet open on `tab`.
    function openOn(address, tab) {
        const environments = TestEnvironments.make([{ name: "Studio", url: address }]);
        environments.start();
        const state = createTemporaryObject(stateComponent, testCase, { source: environments });
        const root = createTemporaryObject(rootComponent, scene, { screenState: state, systemAppearance: null });
        tryVerify(() => findChild(root, "mainView") !== null, 10000, "the main view did not show");
        const ui = root.environmentRoot.ui;
        ui.sheets.settingsTabIndex = tab;
        ui.sheets.show(WindowSheets.SheetKind.Settings);
        tryVerify(() => findChild(root, "settingsSheet") !== null, 5000, "the sheet did not open");
        const sheet = findChild(root, "settingsSheet");
        tryCompare(sheet, "opened", true);
        return { root: root, sheet: sheet, store: environments.currentStore };
    }

    function requestsOf(address, method) {
        return TestEnvironments.requests(address).filter(r => r.method === method);
    }

    function test_secrets_data() {
        return [{ tag: "light", appearance: "light" }, { tag: "dark", appearance: "dark" }];
    }
    function test_secrets(data) {
        const address = TestEnvironments.serverWithSettings({ appearance: data.appearance }, 0);
        TestEnvironments.routeJson(address, "GET", "/api/secrets", { secrets: [
            { name: "OPENAI_API_KEY", updatedAt: "2026-03-05T11:00:00Z" },
            { name: "GITHUB_TOKEN", savedBy: "Codex", shared: true, description: "For the <b>release</b> script",
              updatedAt: "2026-03-01T09:30:00Z" }] });
        TestEnvironments.routeJson(address, "PUT", "/api/secrets/MY_KEY_2",
                                   { secret: { name: "MY_KEY_2", updatedAt: "2026-03-05T11:00:00Z" } });
        const w = openOn(address, 4);
        tryVerify(() => findChild(w.sheet, "secretsSection") !== null, 5000);
        const page = findChild(w.sheet, "secretsSection");
        tryCompare(page.logic, "loading", false, 5000);
        compare(page.logic.rows.length, 2);
        compare(findChild(findChild(page, "secretRow1"), "secretName").text, "GITHUB_TOKEN");
        tryCompare(page.logic, "enabled", true, 5000);

        const add = findChild(page, "addSecret");
        mouseClick(add);
        const nameField = findChild(page, "secretNameField");
        const valueField = findChild(page, "secretValueField");
        const save = findChild(page, "saveSecret");
        compare(save.enabled, false);
        nameField.forceActiveFocus();
        keyClick(Qt.Key_M);
        compare(page.logic.name, "M");
        verify(findChild(page, "secretNameHint").visible);
        page.logic.name = "my key-2";
        compare(nameField.text, "MY_KEY_2");
        verify(!findChild(page, "secretNameHint").visible);
        compare(save.enabled, false);
        valueField.forceActiveFocus();
        keyClick(Qt.Key_S);
        keyClick(Qt.Key_3);
        compare(valueField.echoMode, TextInput.Password);
        compare(page.logic.value, "s3");
        compare(save.enabled, true);
        grabImage(w.root).save(TestEnvironments.screenshotPath("settings-secrets-" + data.tag + ".png"));
        if (data.tag === "dark")
            return;

        keyClick(Qt.Key_Return);
        tryVerify(() => requestsOf(address, "PUT").length === 1, 5000);
        compare(JSON.parse(requestsOf(address, "PUT")[0].body), { value: "s3" });
        tryCompare(page.logic, "adding", false, 5000);
        tryCompare(page.logic, "busy", false, 5000);
        compare(valueField.text, "");
        compare(page.logic.value, "");

        // The trash button asks first; Cancel removes nothing.
        mouseClick(findChild(findChild(page, "secretRow0"), "removeSecret"));
        tryCompare(page.removeDialog, "opened", true);
        compare(page.removeDialog.title, "Remove OPENAI_API_KEY?");
        mouseClick(page.removeDialog.cancelButton);
        tryCompare(page.removeDialog, "visible", false);
        compare(page.logic.removing, false);
        compare(requestsOf(address, "DELETE").length, 0);

        // Tab reaches a row, its focus shows, and Delete asks as the button does.
        const row = findChild(page, "secretRow1");
        findChild(findChild(page, "secretRow0"), "removeSecret").forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Tab);
        verify(row.activeFocus);
        compare(findChild(row, "secretFocus").border.width, 2);
        grabImage(w.root).save(TestEnvironments.screenshotPath("settings-secrets-row-focus.png"));
        keyClick(Qt.Key_Delete);
        tryCompare(page.removeDialog, "opened", true);
        compare(page.removeDialog.title, "Remove GITHUB_TOKEN?");
        mouseClick(page.removeDialog.cancelButton);
        tryCompare(page.removeDialog, "visible", false);
        compare(requestsOf(address, "DELETE").length, 0);
    }

    function test_notifications() {
        const address = TestEnvironments.serverWithSettings({}, 0);
        TestEnvironments.routeJson(address, "GET", "/api/push", {
            previews: true, lastError: "BadDeviceToken",
            devices: [{ id: "p1", name: "Work iPhone", lastSeen: "2026-03-05T11:00:00Z" },
                      { id: "p2", name: "Studio IPAD mini", lastSeen: "2026-03-04T08:00:00Z" }] });
        const w = openOn(address, 2);
        tryVerify(() => findChild(w.sheet, "notificationSections") !== null, 5000);
        const page = findChild(w.sheet, "notificationSections");
        tryCompare(page.logic, "hasPush", true, 5000);
        compare(page.logic.devices.length, 2);
        compare(page.logic.devices[1].symbol, "ipad");
        compare(findChild(page, "noDevices").visible, false);
        // Devices but no key: no test button.
        compare(findChild(page, "sendTest").visible, false);
        compare(findChild(page, "previewsSwitch").checked, true);
        // A server on this computer: the key is edited here.
        tryVerify(() => findChild(page, "pushKeySection") !== null, 5000);
        const key = findChild(page, "pushKeySection");
        compare(findChild(key, "chooseKeyFile").text, "Choose AuthKey_….p8…");
        compare(findChild(key, "saveKey").enabled, false);
        compare(findChild(page, "readOnlyKey").visible, false);
        const notify = findChild(page, "notifySwitch");
        compare(notify.enabled, true);
        compare(notify.checked, false);
        grabImage(w.root).save(TestEnvironments.screenshotPath("settings-notifications.png"));

        // Without a desktop service that allows it, the switch stays off after a tap.
        mouseClick(notify);
        compare(notify.checked, false);

        // Removing a device asks nothing.
        TestEnvironments.routeJson(address, "DELETE", "/api/push/devices/p1", {
            previews: true, devices: [{ id: "p2", name: "Studio IPAD mini", lastSeen: "2026-03-04T08:00:00Z" }] });
        mouseClick(findChild(findChild(page, "deviceRow0"), "removeDevice"));
        tryCompare(page.logic.devices, "length", 1, 5000);
    }

    function test_storage() {
        const address = TestEnvironments.serverWithSettings({}, 0);
        TestEnvironments.routeJson(address, "GET", "/api/storage", {
            database: 1000, files: { count: 14, bytes: 9000000 },
            chats: [{ agentId: "gone", messages: 12, files: 3, bytes: 4404019 },
                    { agentId: "empty", messages: 0, files: 0, bytes: 0 },
                    { agentId: "other", messages: 1, files: 0, bytes: 0 }],
            removable: { count: 1, bytes: 2048 },
            breakdown: { bytes: { chats: 325058560, attachments: 933232640, history: 12000000, other: 300 },
                         total: 1288490188, free: 42949672960, database: "sqlite" } });
        const w = openOn(address, 7);
        tryVerify(() => findChild(w.sheet, "storageSections") !== null, 5000);
        const page = findChild(w.sheet, "storageSections");
        tryCompare(page.logic, "measured", true, 5000);
        compare(page.logic.chats.length, 2);
        compare(page.logic.chats[0].name, "An agent");
        compare(page.logic.chats[0].text, "12 messages · 3 files, 4.2 MB");
        compare(findChild(page, "ageSegment1").chosen, true);
        tryCompare(findChild(page, "removeFiles"), "enabled", true, 5000);
        compare(findChild(page, "removeFiles").text, "Remove 1 file, 2 KB");
        const bar = findChild(page, "storageBar");
        verify(bar !== null);
        compare(bar.logic.segments.length, 4);
        verify(bar.Accessible.name.startsWith("Ostrel uses 1.2 GB, 40.0 GB free: Chats 310.0 MB"));
        grabImage(w.root).save(TestEnvironments.screenshotPath("settings-storage.png"));

        mouseClick(findChild(page, "removeFiles"));
        tryCompare(page.removeDialog, "opened", true);
        compare(page.removeDialog.title, "Remove 1 file?");
        compare(page.removeDialog.actionButton.text, "Delete 1 file for good");
        mouseClick(page.removeDialog.cancelButton);
        tryCompare(page.removeDialog, "visible", false);
        compare(requestsOf(address, "POST").length, 0);
    }

    function test_health() {
        const address = TestEnvironments.serverWithSettings({}, 0);
        TestEnvironments.routeJson(address, "GET", "/api/health", {
            devices: [{ id: "d1", name: "Work iPhone", lastSync: "2026-03-05T11:00:00Z" }],
            types: [{ type: "steps", first: "2025-11-02T08:00:00Z", last: "2026-03-04T08:00:00Z", count: 900 },
                    { type: "blood_glucose", first: "bad", last: "2026-03-04T08:00:00Z", count: 3 }] });
        const w = openOn(address, 5);
        tryVerify(() => findChild(w.sheet, "healthSections") !== null, 5000);
        const page = findChild(w.sheet, "healthSections");
        tryCompare(page.logic, "holdsData", true, 5000);
        compare(page.logic.kinds[1].title, "blood_glucose");
        compare(page.logic.kinds[1].range, "");
        tryCompare(findChild(page, "deleteHealth"), "enabled", true, 5000);
        grabImage(w.root).save(TestEnvironments.screenshotPath("settings-health.png"));
        mouseClick(findChild(page, "deleteHealth"));
        tryCompare(page.deleteDialog, "opened", true);
        mouseClick(page.deleteDialog.cancelButton);
        tryCompare(page.deleteDialog, "visible", false);
        compare(requestsOf(address, "DELETE").length, 0);
    }
}
}
