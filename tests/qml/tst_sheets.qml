import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// Closing sheets before quitting, over real popups in the test's window.
Item {
    id: scene
    width: 600
    height: 400

ViewTestCase {
    id: testCase
    name: "Sheets"
    when: windowShown

    Component {
        id: sheetsComponent
        Item {
            id: presenter
            property alias outer: outer
            property alias inner: inner
            property alias menu: menu
            property var closedOrder: []
            property int closeActions: 0
            anchors.fill: parent

            ClosesBeforeQuitting {
                services: Services
                close: function () {
                    presenter.closeActions += 1;
                }
            }
            Popup {
                id: outer
                modal: true
                width: 300
                height: 200
                onClosed: presenter.closedOrder.push("outer")
                Popup {
                    id: inner
                    modal: true
                    width: 100
                    height: 100
                    onClosed: presenter.closedOrder.push("inner")
                }
            }
            // Not a sheet: a menu is not modal.
            Menu {
                id: menu
                MenuItem {
                    text: "Item"
                }
            }
        }
    }

    Themed {
        id: sheetTheme
    }
    Component {
        id: nestedSheetsComponent
        Item {
            property alias outer: outer
            property alias inner: inner
            anchors.fill: parent
            Sheet {
                id: outer
                theme: sheetTheme
                width: 300
                height: 200
                Sheet {
                    id: inner
                    theme: sheetTheme
                    nested: true
                    width: 100
                    height: 80
                }
            }
        }
    }

    function test_aPressOutsideClosesTheSheetUnlessANestedOneIsOpen_data() {
        return [
            { tag: "left button", button: Qt.LeftButton },
            { tag: "right button", button: Qt.RightButton }
        ];
    }

    function test_aPressOutsideClosesTheSheetUnlessANestedOneIsOpen(data) {
        const sheets = createTemporaryObject(nestedSheetsComponent, scene);
        sheets.outer.open();
        sheets.inner.open();
        tryCompare(sheets.inner, "opened", true);
        mousePress(scene, 10, 10, data.button);
        mouseRelease(scene, 10, 10, data.button);
        verify(sheets.outer.visible);
        verify(sheets.inner.visible);

        sheets.inner.close();
        tryCompare(sheets.inner, "visible", false);
        mousePress(scene, 10, 10, data.button);
        mouseRelease(scene, 10, 10, data.button);
        tryCompare(sheets.outer, "visible", false);
    }

    function test_sheetsCloseInnermostFirst() {
        const presenter = createTemporaryObject(sheetsComponent, scene);
        verify(!TestShell.anyWindowHasSheet());
        presenter.outer.open();
        presenter.inner.open();
        presenter.menu.open();
        tryCompare(presenter.inner, "opened", true);
        verify(TestShell.anyWindowHasSheet());

        TestShell.closeSheets();
        compare(presenter.closeActions, 1);
        tryCompare(presenter.outer, "visible", false);
        compare(presenter.closedOrder, ["inner", "outer"]);
        verify(!TestShell.anyWindowHasSheet());
        verify(presenter.menu.visible);
        presenter.menu.close();
    }

    function test_aViewIsRegisteredWhileItExists() {
        const before = TestShell.registeredCloseActions();
        const presenter = createTemporaryObject(sheetsComponent, scene);
        compare(TestShell.registeredCloseActions(), before + 1);
        presenter.destroy();
        tryVerify(function () { return TestShell.registeredCloseActions() === before; });
    }
}
}
