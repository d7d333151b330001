import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The Devices page on this computer's own server, over a scripted broker:
// the note elsewhere, the code as a QR code that scans back to the code, the
// number to compare, the device lists with their removal, and the fallback
// card for a code too long to draw.
Item {
    id: scene
    width: 680
    height: 760

    Themed {
        id: lightTheme
        systemAppearance: TestShell.appearance
    }
    Themed {
        id: darkTheme
        systemAppearance: TestShell.appearance
        settings.appearance: "dark"
    }

ViewTestCase {
    id: testCase
    name: "DevicesPage"
    when: windowShown

    Component {
        id: pageComponent
        Rectangle {
            id: back
            property alias sections: sections
            property Themed theme: lightTheme
            property alias environments: sections.environments
            property alias pairingHost: sections.pairingHost
            width: scene.width
            height: scene.height
            color: theme.palette.panel
            DevicesSections {
                id: sections
                x: 24
                y: 20
                width: parent.width - 48
                theme: back.theme
            }
        }
    }

    readonly property string code: "OSTREL1.eyJ1cmwiOiJodHRwOi8vMTAuMC4wLjU6ODgwMCIsImludml0YXRpb24iOiJpbnYtMSIsInNlY3JldCI6ImFiY2RlZiJ9"

    function open(url, theme) {
        const environments = TestEnvironments.make([{ name: "This Computer", url: url }]);
        const host = TestDevices.makeHost();
        const expiry = new Date(Date.now() + 4 * 60000 + 30000).toISOString().replace(/\.\d+Z$/, "Z");
        TestDevices.setCode(testCase.code, expiry);
        TestDevices.setDevices([
            { id: "d1", label: "Ana’s phone", platform: "iPhone", enrolledAt: "2026-01-02T10:00:00Z" },
            { id: "d2", label: "<b>Studio</b> tablet", platform: "iPad", enrolledAt: "2026-01-05T10:00:00Z",
              lastUsedAt: new Date(Date.now() - 5 * 60000).toISOString().replace(/\.\d+Z$/, "Z") },
            { id: "d3", label: "Old laptop", platform: "Linux", enrolledAt: "2025-11-02T10:00:00Z",
              revokedAt: new Date(Date.now() - 3 * 86400000).toISOString().replace(/\.\d+Z$/, "Z") }
        ]);
        const page = createTemporaryObject(pageComponent, scene, {
            environments: environments, pairingHost: host, theme: theme || lightTheme
        });
        verify(page !== null);
        return page;
    }

    function test_anotherServerGetsOnlyTheNote() {
        const page = open("http://localhost:8800");
        const note = findChild(page, "elsewhereNote");
        verify(note.visible);
        compare(note.text, "Devices are paired on the computer Ostrel runs on, in its own Settings.");
        verify(!findChild(page, "pairSection").visible);
        compare(TestDevices.calls(), []);
    }

    function test_theCodeScansBackAndTheNumberShows() {
        const page = open("http://127.0.0.1:8800");
        tryVerify(() => findChild(page, "devicesSection").visible);
        const pair = findChild(page, "pairDevice");
        verify(pair.visible);
        mouseClick(pair);
        const qr = findChild(page, "qrCode");
        tryVerify(() => qr.visible);
        compare(qr.Accessible.name, "Pairing code to scan");
        verify(findChild(page, "qrImage").visible);
        verify(!findChild(page, "qrFallback").visible);
        compare(findChild(page, "hostCountdown").text.indexOf("Expires in"), 0);
        TestWait.forFrame(page);
        const shot = TestEnvironments.screenshotPath("devices-code-light.png");
        grabImage(page).save(shot);
        // The page as drawn scans back to exactly the code.
        compare(TestDevices.scan(shot), testCase.code + "\n");

        const copy = findChild(page, "copyCode");
        mouseClick(copy);
        compare(copy.text, "Copied");

        TestDevices.claim({ id: "c1", label: "Ana’s iPad", platform: "iPad", code: "123456" });
        TestDevices.poll();
        tryVerify(() => findChild(page, "approve").visible);
        compare(findChild(page, "hostNumber").text, "123 456");
        compare(findChild(page, "hostNumber").Accessible.name, "1 2 3 4 5 6");
        grabImage(page).save(TestEnvironments.screenshotPath("devices-number-light.png"));
        mouseClick(findChild(page, "approve"));
        tryVerify(() => findChild(page, "stepNotice").visible);
        compare(findChild(page, "stepNotice").text, "Ana’s iPad is paired.");
        verify(TestDevices.calls().indexOf("approve c1 123456") >= 0);
        mouseClick(findChild(page, "doneButton"));
        tryVerify(() => findChild(page, "pairDevice").visible);
    }

    function test_devicesAndTheirRemoval() {
        const page = open("http://127.0.0.1:8800");
        tryVerify(() => findChild(page, "devicesSection").visible);
        verify(findChild(page, "removedSection").visible);
        verify(!findChild(page, "noDevices").visible);
        const remove = findChild(page, "remove_d2");
        verify(remove.visible);
        compare(remove.Accessible.name, "Remove <b>Studio</b> tablet");
        verify(findChild(page, "remove_d3") === null || !findChild(page, "remove_d3").visible);
        grabImage(page).save(TestEnvironments.screenshotPath("devices-list-light.png"));

        mouseClick(remove);
        const dialog = findChild(page, "removeDialog");
        tryCompare(dialog, "opened", true);
        // Cancelled, then asked again: it opens again.
        mouseClick(findChild(dialog.contentItem, "cancelRemove"));
        tryCompare(dialog, "visible", false);
        compare(page.sections.logic.confirmOpen, false);
        mouseClick(remove);
        tryCompare(dialog, "opened", true);
        compare(page.sections.logic.confirmTitle, "Remove <b>Studio</b> tablet?");
        mouseClick(findChild(dialog.contentItem, "confirmRemove"));
        tryCompare(dialog, "visible", false);
        tryVerify(() => TestDevices.calls().indexOf("revoke d2") >= 0);
    }

    function test_darkCardStaysWhite() {
        const page = open("http://127.0.0.1:8800", darkTheme);
        tryVerify(() => findChild(page, "devicesSection").visible);
        mouseClick(findChild(page, "pairDevice"));
        const qr = findChild(page, "qrCode");
        tryVerify(() => qr.visible);
        compare(qr.color, Qt.color("white"));
        TestWait.forFrame(page);
        grabImage(page).save(TestEnvironments.screenshotPath("devices-code-dark.png"));
    }

    function test_aCodeTooLongShowsTheFallback() {
        const page = open("http://127.0.0.1:8800");
        TestDevices.setCode("x".repeat(2954), "2099-01-01T00:00:00Z");
        tryVerify(() => findChild(page, "devicesSection").visible);
        mouseClick(findChild(page, "pairDevice"));
        const fallback = findChild(page, "qrFallback");
        tryVerify(() => fallback.visible);
        compare(fallback.text, "This code could not be drawn. Copy it instead.");
        verify(!findChild(page, "qrImage").visible);
        verify(findChild(page, "copyCode").visible);
    }
}
}
