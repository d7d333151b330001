import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The session sheet against a real store on a fake server: what it shows by
// the agent's kind, reading and work, starting a new session, the two-step
// clear, its errors, and closing when its agent goes away.
Item {
    id: scene
    width: 720
    height: 640

    Themed {
        id: appTheme
    }
    Component {
        id: sheetComponent
        SessionSheet {
            theme: appTheme
        }
    }

ViewTestCase {
    id: testCase
    name: "SessionSheet"
    when: windowShown

    readonly property int ready: 1

    function open(agent) {
        const a1 = Object.assign({ id: "a1", name: "Ada" }, agent || {});
        const store = TestComposer.connect([a1]);
        tryCompare(store, "status", ready, 5000);
        tryCompare(store.agentList, "count", 1, 5000);
        const sheet = createTemporaryObject(sheetComponent, scene, { store: store, agentId: "a1" });
        sheet.open();
        tryCompare(sheet, "opened", true, 2000);
        return { store: store, sheet: sheet };
    }

    function child(sheet, name) {
        const found = findChild(sheet.contentItem, name);
        verify(found !== null, "no " + name);
        return found;
    }

    function test_fullSessionWithHandoffNotes() {
        const w = open({ used: 160000, window: 200000, kind: "claude-code" });
        compare(child(w.sheet, "sessionTitle").text, "Ada’s session");
        verify(child(w.sheet, "meter").visible);
        compare(child(w.sheet, "meter").Accessible.name, "80% full");
        verify(child(w.sheet, "fullText").visible);
        verify(child(w.sheet, "choiceSection").visible);
        verify(child(w.sheet, "notesOption").chosen);

        mouseClick(child(w.sheet, "blankOption"));
        verify(w.sheet.logic.notes === false);
        verify(child(w.sheet, "blankOption").chosen);
        mouseClick(child(w.sheet, "notesOption"));

        mouseClick(child(w.sheet, "startButton"));
        tryCompare(w.sheet, "visible", false, 5000);
        const bodies = TestComposer.bodies(w.store, "POST", "/api/agents/a1/session");
        compare(bodies.length, 1);
        compare(JSON.parse(bodies[0]).notes, true);
    }

    function test_noReadingAndMcp() {
        const w = open({ kind: "mcp", used: 10, window: 0 });
        verify(!child(w.sheet, "meter").visible);
        verify(!child(w.sheet, "fullText").visible);
        verify(!child(w.sheet, "choiceSection").visible);
        verify(!child(w.sheet, "startButton").visible);
        verify(child(w.sheet, "clearButton").visible);
        verify(child(w.sheet, "useText").text !== "");
    }

    function test_busyAgentCannotStart() {
        const w = open({ busy: true, used: 10, window: 1000 });
        verify(!child(w.sheet, "startButton").enabled);
        compare(child(w.sheet, "startFooter").text, "Ada is working.");
        verify(child(w.sheet, "clearButton").enabled);
        TestComposer.updateAgent(w.store, { id: "a1", name: "Ada", busy: false, used: 10, window: 1000 });
        tryCompare(child(w.sheet, "startButton"), "enabled", true, 5000);
        verify(!child(w.sheet, "startFooter").visible);
    }

    function test_failuresShowOnlyTheLatest() {
        const w = open();
        const path = "/api/agents/a1/session";
        TestComposer.failNext(w.store, "POST", path, 500, "First failure.");
        TestComposer.failNext(w.store, "POST", path, 500, "Second failure.");
        const error = child(w.sheet, "sheetError");
        mouseClick(child(w.sheet, "startButton"));
        tryCompare(error, "text", "First failure.", 5000);
        verify(error.visible);
        verify(child(w.sheet, "startButton").enabled);
        mouseClick(child(w.sheet, "startButton"));
        // A new request clears the notice while it runs.
        verify(!error.visible);
        verify(!child(w.sheet, "startButton").enabled);
        tryCompare(error, "text", "Second failure.", 5000);
        verify(error.visible);
        verify(w.sheet.visible);
    }

    function test_clearTakesTwoSteps() {
        const w = open();
        const clear = child(w.sheet, "clearButton");
        const confirm = child(w.sheet, "confirmClearButton");
        verify(!confirm.visible);
        mouseClick(clear);
        verify(!clear.visible);
        verify(confirm.visible);
        compare(confirm.text, "Delete every message and file in this chat");
        compare(TestComposer.bodies(w.store, "POST", "/api/agents/a1/clear").length, 0);
        mouseClick(confirm);
        tryCompare(w.sheet, "visible", false, 5000);
        compare(TestComposer.bodies(w.store, "POST", "/api/agents/a1/clear").length, 1);
    }

    function test_cancelLeavesTheChat() {
        const w = open();
        mouseClick(child(w.sheet, "clearButton"));
        const before = TestComposer.requestCount(w.store);
        mouseClick(child(w.sheet, "cancelButton"));
        tryCompare(w.sheet, "visible", false, 2000);
        compare(TestComposer.requestCount(w.store), before);
    }

    function test_closesWhenTheAgentGoes() {
        const w = open();
        TestComposer.pushEvent(w.store, "agent.remove", { id: "a1" });
        tryCompare(w.sheet, "visible", false, 5000);
    }

    function test_picture() {
        const w = open({ used: 172000, window: 200000, kind: "claude-code" });
        TestComposer.failNext(w.store, "POST", "/api/agents/a1/session", 500, "Ada could not write handoff notes.");
        mouseClick(child(w.sheet, "startButton"));
        tryVerify(() => child(w.sheet, "sheetError").visible, 5000);
        mouseClick(child(w.sheet, "clearButton"));
        TestWait.forFrame(scene);
        // The sheet lies in the window's overlay, not in the scene.
        const path = TestComposer.screenshotPath("session-sheet.png");
        grabImage(w.sheet.contentItem.parent).save(path);
    }
}
}
