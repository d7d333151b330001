import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The usage sheet against a real store on a fake server: the cards and
// their rows, the low colour, the waiting and empty sentences, a failed
// refresh over the last report, Escape, and a picture.
Item {
    id: scene
    width: 900
    height: 700

    Themed {
        id: appTheme
    }
    Component {
        id: sheetComponent
        UsageSheet {
            theme: appTheme
        }
    }

ViewTestCase {
    id: testCase
    name: "UsageSheet"
    when: windowShown

    readonly property int ready: 1

    function open(report) {
        const store = TestAgents.connect([{ id: "a1", name: "Ada" }], "a1", {});
        tryCompare(store, "status", ready, 5000);
        TestAgents.serve(store, "GET", "/api/usage", 200, report);
        const sheet = createTemporaryObject(sheetComponent, scene, { store: store });
        sheet.open();
        tryCompare(sheet, "opened", true, 2000);
        return { store: store, sheet: sheet };
    }

    function child(sheet, name) {
        const found = findChild(sheet.contentItem, name);
        verify(found !== null, "no " + name);
        return found;
    }

    function rowsOf(item, found) {
        if (item.objectName === "limitBar")
            found.push(item);
        for (let i = 0; i < item.children.length; ++i)
            rowsOf(item.children[i], found);
        return found;
    }

    function test_cards() {
        const w = open(TestAgents.usageReport());
        tryVerify(() => child(w.sheet, "cardGrid").visible, 5000);
        verify(!child(w.sheet, "askingText").visible);
        compare(w.sheet.logic.cards.length, 4);
        const bars = rowsOf(child(w.sheet, "cardGrid"), []);
        compare(bars.length, 4);
        compare(bars[0].Accessible.name, "5-hour session: 28% left, 50% of the time left");
        // 120% used: nothing left, in the danger colour, no tick.
        const codexWeek = w.sheet.logic.cards[1].rows[1];
        compare(codexWeek.leftText, "0%");
        verify(codexWeek.low);
        verify(!codexWeek.hasPace);
        verify(findChild(bars[3], "limitFill").width === 0);
        compare(findChild(bars[3].parent, "limitPercent").color, appTheme.palette.danger);
        compare(w.sheet.logic.cards[0].freeResetsText, "↻ 1 free reset");
        compare(w.sheet.logic.cards[3].checkedText, "");
        TestWait.forFrame(scene);
        // Labels of every length leave the bars one starting place, at the
        // label's widest.
        for (const bar of bars) {
            compare(bar.x, bars[0].x, bar.Accessible.name);
            compare(findChild(bar.parent, "limitLabel").width, 140, bar.Accessible.name);
        }
        grabImage(w.sheet.contentItem.parent).save(TestAgents.screenshotPath("usage-sheet.png"));

        // A failed refresh keeps the report under its notice.
        TestAgents.serve(w.store, "GET", "/api/usage", 500, '{"error":"The limits could not be read."}');
        mouseClick(child(w.sheet, "refreshButton"));
        tryCompare(child(w.sheet, "usageError"), "text", "The limits could not be read.", 5000);
        verify(child(w.sheet, "usageError").visible);
        verify(child(w.sheet, "cardGrid").visible);

        w.sheet.forceActiveFocus();
        keyClick(Qt.Key_Escape);
        tryCompare(w.sheet, "visible", false, 2000);
    }

    function test_noneReadable() {
        const w = open('{"runtimes":[]}');
        verify(child(w.sheet, "askingText").visible);
        tryVerify(() => child(w.sheet, "noneReadableText").visible, 5000);
        verify(!child(w.sheet, "askingText").visible);
        verify(!child(w.sheet, "cardGrid").visible);
    }
}
}
