import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The menu a plain click on a file link shows: a file on this computer (open,
// reveal, copy), a missing one, and a path named by a server elsewhere.
Item {
    id: scene
    width: 520
    height: 320

    Themed {
        id: appTheme
    }
    Rectangle {
        anchors.fill: parent
        color: appTheme.palette.bg
    }
    Component {
        id: hostComponent
        FileLinkHost {
            services: Services
        }
    }
    Component {
        id: menuComponent
        FileLinkMenu {
            theme: appTheme
        }
    }

    ViewTestCase {
        id: testCase
        name: "FileLinkMenu"
        when: windowShown

        function make(local) {
            verify(TestFiles.writeFile("notes.txt", "hello") !== "");
            const host = createTemporaryObject(hostComponent, scene, {
                serverOnThisComputer: local,
                workspaceFolder: local ? TestFiles.temporaryFolder() : "",
                environmentName: "Studio"
            });
            const menu = createTemporaryObject(menuComponent, scene, { host: host, x: 40, y: 30 });
            return { host: host, menu: menu };
        }

        function titles(menu) {
            const out = [];
            for (let i = 0; i < menu.count; ++i)
                out.push(menu.itemAt(i).text);
            return out;
        }

        function test_fileOnThisComputer() {
            const m = make(true);
            m.host.activateFile("notes.txt", 0);
            tryVerify(() => m.menu.opened, 5000);
            tryVerify(() => m.menu.count === 5, 5000);
            const t = titles(m.menu);
            verify(t[0].endsWith("/notes.txt"), t[0]);
            compare(t.slice(1), ["Open", "Show in Folder", "", "Copy Path"]);
            compare(m.menu.itemAt(1).Accessible.name, "Open");
            verify(m.menu.itemAt(1).enabled);

            TestWait.forFrame(scene);
            grabImage(scene).save(TestFiles.screenshotPath("file-link-menu.png"));

            const before = TestFiles.revealed().length;
            m.menu.itemAt(2).triggered();
            tryVerify(() => TestFiles.revealed().length === before + 1, 5000);
            verify(TestFiles.revealed()[before].endsWith("/notes.txt"));
            tryVerify(() => !m.menu.opened, 5000);
            compare(m.host.menu.length, 0);
        }

        function test_missingFile() {
            const m = make(true);
            m.host.activateFile("gone.txt:12", 0);
            tryVerify(() => m.menu.opened && m.menu.count === 4, 5000);
            compare(m.menu.itemAt(1).text, "File not found on this computer");
            verify(!m.menu.itemAt(1).enabled);
            compare(m.menu.itemAt(3).text, "Copy Path");
        }

        function test_pathOfAnotherComputer() {
            const m = make(false);
            m.host.activateFile("/srv/data/report.txt", Qt.ControlModifier);
            tryVerify(() => m.menu.opened && m.menu.count === 4, 5000);
            compare(titles(m.menu), ["On Studio", "/srv/data/report.txt", "", "Copy Path"]);
            verify(!m.menu.itemAt(1).enabled);
            keyClick(Qt.Key_Escape);
            tryVerify(() => !m.menu.opened, 5000);
            compare(m.host.menu.length, 0);
        }
    }
}
