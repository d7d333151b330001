import QtQuick
import QtQuick.Controls
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The picture viewer over a window: a gallery of three web pictures from a
// real HTTP server, stepping, zoom keys, a picture that cannot be loaded,
// saving, and closing.
Item {
    id: scene
    width: 1000
    height: 700

    Themed {
        id: appTheme
    }
    Component {
        id: uiComponent
        AppUI {}
    }
    Component {
        id: viewerComponent
        PictureViewerOverlay {
            anchors.fill: parent
            theme: appTheme
        }
    }

    ViewTestCase {
        id: testCase
        name: "PictureViewer"
        when: windowShown

        function open(index, missing) {
            const ui = createTemporaryObject(uiComponent, scene);
            const overlay = createTemporaryObject(viewerComponent, scene, { ui: ui });
            TestFiles.openGallery(ui, index, missing);
            return { ui: ui, overlay: overlay, viewer: overlay.viewer };
        }

        function test_stepsAndClosesWithEscape() {
            const v = open(1, false);
            verify(v.overlay.visible);
            compare(findChild(v.overlay, "pictureTitle").text, "Green");
            compare(findChild(v.overlay, "pictureCounter").text, "2 of 3");
            tryVerify(() => v.viewer.loaded, 10000);
            verify(findChild(v.overlay, "previousPicture").visible);
            verify(findChild(v.overlay, "nextPicture").visible);
            compare(findChild(v.overlay, "tool-copy").Accessible.name, "Copy Image");

            v.overlay.forceActiveFocus();
            keyClick(Qt.Key_Right);
            compare(findChild(v.overlay, "pictureCounter").text, "3 of 3");
            compare(findChild(v.overlay, "pictureCaption").text, "The last one");
            tryVerify(() => v.viewer.loaded, 10000);
            verify(!findChild(v.overlay, "nextPicture").visible);
            keyClick(Qt.Key_Right); // no wrapping
            compare(v.viewer.name, "Blue");
            keyClick(Qt.Key_Left);
            keyClick(Qt.Key_Left);
            compare(v.viewer.name, "Red");
            tryVerify(() => v.viewer.loaded, 10000);

            keyClick(Qt.Key_Escape);
            verify(!v.ui.sheets.galleryOpen);
            verify(!v.overlay.visible);
        }

        function test_zoomKeysAndReset() {
            const v = open(0, false);
            tryVerify(() => v.viewer.loaded, 10000);
            v.overlay.forceActiveFocus();
            keyClick("=", Qt.ControlModifier);
            compare(v.viewer.zoom, 1.5);
            compare(findChild(v.overlay, "tool-zoom").Accessible.name, "Fit to Window");
            keyClick("+"); // without Ctrl: not a zoom key
            compare(v.viewer.zoom, 1.5);
            keyClick("0", Qt.ControlModifier);
            compare(v.viewer.zoom, 1);
            keyClick("=", Qt.ControlModifier);
            keyClick(Qt.Key_Right); // a new picture starts fitted
            compare(v.viewer.zoom, 1);
            keyClick(Qt.Key_Space);
            verify(!v.ui.sheets.galleryOpen);
        }

        function test_missingPictureIsSkipped() {
            const v = open(1, true);
            tryVerify(() => v.viewer.gone, 10000);
            verify(findChild(v.overlay, "pictureUnavailable").visible);
            compare(v.viewer.unavailableButton, "Open in Browser");
            compare(findChild(v.overlay, "pictureCounter").visible, false);
            v.overlay.forceActiveFocus();
            keyClick(Qt.Key_Left);
            compare(v.viewer.name, "Red");
            compare(findChild(v.overlay, "pictureCounter").text, "1 of 2");
            keyClick(Qt.Key_Right);
            compare(v.viewer.name, "Blue"); // the gone one is stepped over
            compare(findChild(v.overlay, "pictureCounter").text, "2 of 2");
        }

        function test_savesTheBytesAsLoaded() {
            const v = open(0, false);
            tryVerify(() => v.viewer.loaded, 10000);
            compare(v.viewer.saveName, "Red");
            const path = TestFiles.temporaryFolder() + "/red copy.png";
            verify(v.viewer.saveTo("file://" + path));
            // Written on the worker pool.
            tryVerify(() => !v.viewer.saving, 5000);
            compare(v.viewer.saveProblem, "");
            verify(TestFiles.fileBytes(path).byteLength > 0);
            verify(v.viewer.saveTo("file://" + TestFiles.temporaryFolder() + "/no/such/folder.png"));
            tryVerify(() => !v.viewer.saving, 5000);
            verify(v.viewer.saveProblem.startsWith("The picture could not be saved"));
            verify(findChild(v.overlay, "saveProblem").visible);
            verify(!v.viewer.saveTo("file://" + TestFiles.temporaryFolder()));
            verify(v.viewer.saveProblem.startsWith("The picture could not be saved there"));
        }

        // The bytes are written on the worker pool: while it is busy the
        // save waits, the window stays live and shows that it is saving.
        function test_savingShowsWhileTheWorkersWrite() {
            const v = open(0, false);
            tryVerify(() => v.viewer.loaded, 10000);
            const path = TestFiles.temporaryFolder() + "/held.png";
            const saving = findChild(v.overlay, "pictureSaving");
            verify(!saving.visible);
            TestFiles.holdWorkers();
            verify(v.viewer.saveTo("file://" + path));
            verify(v.viewer.saving);
            verify(saving.visible);
            compare(saving.Accessible.name, "Saving…");
            // Frames are drawn while the save waits for the workers.
            verify(TestWait.forFrame(v.overlay));
            verify(TestWait.forFrame(v.overlay));
            verify(v.viewer.saving);
            compare(TestFiles.fileSize(path), 0);
            TestWait.forFrame(v.overlay);
            grabImage(v.overlay).save(TestFiles.screenshotPath("picture-saving.png"));
            TestFiles.releaseWorkers();
            tryVerify(() => !v.viewer.saving, 5000);
            verify(!saving.visible);
            verify(TestFiles.fileSize(path) > 0);
            compare(v.viewer.saveProblem, "");
        }

        function cleanup() {
            TestFiles.releaseWorkers();
            TestChooser.desktopChooser("none", []);
        }

        // "Save": the desktop's chooser where one answers, Qt's own dialog
        // where none does, and the problem line when neither can be shown.
        function test_saveChoosers_data() {
            const failed = "Ostrel could not open the file chooser.";
            return [
                { tag: "chosen", answer: "chosen", broken: false, problem: "", dialog: false, saved: true },
                { tag: "cancelled", answer: "cancelled", broken: false, problem: "", dialog: false, saved: false },
                { tag: "failed", answer: "failed", broken: false, problem: failed, dialog: false, saved: false },
                { tag: "no portal", answer: "unavailable", broken: false, problem: "", dialog: true, saved: false },
                { tag: "no chooser", answer: "none", broken: false, problem: "", dialog: true, saved: false },
                { tag: "no portal, Qt's dialog cannot load", answer: "unavailable", broken: true, problem: failed,
                  dialog: false, saved: false },
            ];
        }
        function test_saveChoosers(data) {
            const v = open(0, false);
            tryVerify(() => v.viewer.loaded, 10000);
            const path = TestFiles.temporaryFolder() + "/chosen " + data.tag + ".png";
            TestChooser.desktopChooser(data.answer, [path]);
            if (data.broken)
                findChild(v.overlay, "dialogGuard").implementation = TestChooser.brokenQml();
            v.overlay.runTool("save");
            const dialog = findChild(v.overlay, "saveDialog");
            tryCompare(dialog, "visible", data.dialog, 5000);
            tryCompare(v.viewer, "saveProblem", data.problem, 5000);
            compare(findChild(v.overlay, "saveProblem").visible, data.problem !== "");
            if (data.saved)
                // Written on a worker: the file may not be there at first.
                tryVerify(() => TestFiles.fileSize(path) > 0, 5000);
            if (data.answer !== "none") {
                const request = TestChooser.requests().slice(-1)[0];
                verify(request.save);
                compare(request.suggestedName, "Red");
            }
            if (data.dialog) {
                // Qt's own dialog says what it does: a save, not an open.
                let title = null;
                tryVerify(() => (title = shown(Overlay.overlay, "Save", false)) !== null, 5000, "no title");
                verify(shown(Overlay.overlay, "Save", true) !== null, "no Save button");
                compare(shown(Overlay.overlay, "Open", true), null);
                dialog.reject();
            }
        }

        // The visible item under `item` that shows `text`: a button or not.
        function shown(item, text, button) {
            if (!item || !item.visible)
                return null;
            if (item.text === text && item.width > 0 && (item.checkable !== undefined) === button)
                return item;
            for (let i = 0; i < item.children.length; ++i) {
                const found = shown(item.children[i], text, button);
                if (found)
                    return found;
            }
            return null;
        }

        function test_screenshot() {
            const v = open(1, false);
            tryVerify(() => v.viewer.loaded, 10000);
            TestWait.forFrame(v.overlay);
            grabImage(v.overlay).save(TestFiles.screenshotPath("picture-viewer.png"));
        }
    }
}
