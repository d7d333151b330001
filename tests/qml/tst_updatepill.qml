import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The rail's update pill: the app's notice first, the server's after it is
// dismissed, the server label giving way in a narrow rail, and its click;
// and the card that follows an update check the user asked for.
Item {
    id: scene
    width: 480
    height: 200

    Themed {
        id: sceneTheme
        systemAppearance: null
    }

ViewTestCase {
    id: testCase
    name: "UpdatePill"
    when: windowShown

    Component {
        id: uiComponent
        AppUI {}
    }
    Component {
        id: pillComponent
        UpdatePill {
            x: 20
            y: 10
            theme: sceneTheme
        }
    }

    function make(name, width) {
        const environments = TestEnvironments.make([{ name: name, url: TestEnvironments.unreachableAddress() }]);
        const ui = createTemporaryObject(uiComponent, testCase);
        const pill = createTemporaryObject(pillComponent, scene, {
            ui: ui, store: environments.currentStore, environments: environments, width: width || 208 });
        verify(pill);
        return { pill: pill, ui: ui, store: environments.currentStore };
    }

    Component {
        id: progressComponent
        Item {
            width: 480
            height: 120
            property alias banner: banner
            UpdateProgressBanner {
                id: banner
                theme: sceneTheme
            }
        }
    }

    function piece(pill, name) {
        return findChild(pill, name);
    }

    function cleanup() {
        TestEnvironments.offerAppUpdate(AppUpdater, "");
    }

    function test_nothingToAnnounceTakesNoRoom() {
        const w = make("Studio");
        verify(!w.pill.visible);
        compare(w.pill.implicitHeight, 0);
    }

    function test_theAppFirstThenTheServer() {
        const w = make("Studio");
        TestEnvironments.offerServerUpdate(w.store, "1.2");
        TestEnvironments.offerAppUpdate(AppUpdater, "2.0.1");
        verify(w.pill.visible);
        const title = piece(w.pill, "updateTitle");
        verify(title.visible);
        compare(title.text, "Update · v2.0.1");
        compare(title.textFormat, Text.PlainText);
        const open = piece(w.pill, "updateOpenButton");
        compare(open.Accessible.role, Accessible.Button);
        compare(open.Accessible.name, "Update: Ostrel v2.0.1 is available");
        compare(piece(w.pill, "updateDismissButton").Accessible.name, "Dismiss update notice");
        grabImage(w.pill).save(TestEnvironments.screenshotPath("update-pill-app.png"));

        // The updater cannot check here: the click opens the Updates settings.
        mouseClick(open);
        compare(w.ui.sheets.kind, WindowSheets.SheetKind.Settings);
        w.ui.sheets.close();

        mouseClick(piece(w.pill, "updateDismissButton"));
        verify(w.pill.visible);
        verify(!piece(w.pill, "updateTitle").visible);
        compare(piece(w.pill, "updateName").text, "Studio");
        compare(piece(w.pill, "updateVersion").text, "v1.2");
        compare(open.Accessible.name,
                "Update: Ostrel v1.2 is available for Studio. Update the Ostrel app on Studio.");
        grabImage(w.pill).save(TestEnvironments.screenshotPath("update-pill-server.png"));

        // Dismissing the server's 1.2 hides it until 1.3 arrives.
        mouseClick(piece(w.pill, "updateDismissButton"));
        verify(!w.pill.visible);
        compare(w.store.server.dismissedUpdate, "1.2");
        TestEnvironments.offerServerUpdate(w.store, "1.3");
        verify(w.pill.visible);
        compare(piece(w.pill, "updateVersion").text, "v1.3");
    }

    function test_theServerLabelGivesWayInANarrowRail() {
        const w = make("A server with a rather long name");
        TestEnvironments.offerServerUpdate(w.store, "1.4");
        verify(w.pill.visible);
        const word = piece(w.pill, "updateWord");
        const name = piece(w.pill, "updateName");
        const version = piece(w.pill, "updateVersion");
        verify(word.visible && name.visible && version.visible);
        compare(name.width < name.implicitWidth, true);
        for (const p of [word, name, piece(w.pill, "updateDot"), version])
            compare(p.textFormat, Text.PlainText);
        grabImage(w.pill).save(TestEnvironments.screenshotPath("update-pill-server-wide.png"));

        w.pill.width = 140;
        verify(!word.visible);
        verify(name.visible);
        w.pill.width = 70;
        verify(!word.visible && !name.visible);
        verify(version.visible);
        grabImage(w.pill).save(TestEnvironments.screenshotPath("update-pill-server-narrow.png"));

        // A server notice opens the connected server's part of the Updates tab.
        mouseClick(piece(w.pill, "updateOpenButton"));
        compare(w.ui.sheets.kind, WindowSheets.SheetKind.Settings);
    }

    // While the package comes: its step in words and a bar of how much came;
    // a failure's sentence with a button that dismisses it.
    function test_progressOfACheck() {
        const host = createTemporaryObject(progressComponent, scene);
        const banner = host.banner;
        verify(!banner.visible);
        banner.text = "Downloading the update… 40%";
        banner.fraction = 0.4;
        banner.versions = "Ostrel 1.4 (141), replacing 1.4 (139) on this computer (Office)";
        banner.shown = true;
        verify(banner.visible);
        const versions = findChild(banner, "updateProgressVersions");
        verify(versions.visible);
        compare(versions.textFormat, Text.PlainText);
        const text = findChild(banner, "updateProgressText");
        compare(text.text, "Downloading the update… 40%");
        compare(text.textFormat, Text.PlainText);
        const bar = findChild(banner, "updateProgressBar");
        verify(bar.visible);
        compare(bar.children[0].width, bar.width * 0.4);
        compare(findChild(banner, "updateProgressCard").Accessible.role, Accessible.ProgressBar);
        verify(!findChild(banner, "updateProgressDismiss").visible);
        TestWait.forFrame(host);
        grabImage(host).save(TestEnvironments.screenshotPath("update-progress.png"));

        banner.fraction = -1;
        banner.text = "Checking the downloaded update…";
        verify(!bar.visible);

        banner.failed = true;
        banner.text = "The update’s signature does not match. Nothing was installed.";
        verify(!bar.visible);
        compare(findChild(banner, "updateProgressCard").Accessible.role, Accessible.AlertMessage);
        verify(!versions.visible);
        const dismiss = findChild(banner, "updateProgressDismiss");
        verify(dismiss.visible);
        compare(dismiss.Accessible.name, "Dismiss");
        TestWait.forFrame(host);
        grabImage(host).save(TestEnvironments.screenshotPath("update-progress-failed.png"));
        let dismissed = 0;
        banner.dismissed.connect(() => ++dismissed);
        mouseClick(dismiss);
        compare(dismissed, 1);
    }
}
}
