import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The rail's update pill: the app's notice first, the server's after it is
// dismissed, the server label giving way in a narrow rail, and its click.
Item {
    id: scene
    width: 480
    height: 200

    Themed {
        id: sceneTheme
        systemAppearance: null
    }

TestCase {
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
        compare(w.ui.sheetKind, AppUI.SheetKind.Settings);
        w.ui.closeSheet();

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
        compare(w.store.dismissedServerUpdate, "1.2");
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
        compare(w.ui.sheetKind, AppUI.SheetKind.Settings);
    }
}
}
