import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The agent sheet against a real store on a fake server: the preset picker
// and its tool lines, the draft form of each kind, the sections of an edited
// agent (runtime, models, efforts, look, lead), the remove confirmation, and
// pictures of two kinds.
Item {
    id: scene
    width: 760
    height: 720

    Themed {
        id: appTheme
    }
    Component {
        id: sheetComponent
        AgentEditorSheet {
            theme: appTheme
        }
    }

ViewTestCase {
    id: testCase
    name: "AgentEditor"
    when: windowShown

    readonly property int ready: 1

    function open(agents, lead, installed, agentId) {
        const store = TestAgents.connect(agents, lead || "", installed || {});
        tryCompare(store, "status", ready, 5000);
        tryCompare(store.agentList, "count", agents.length, 5000);
        const sheet = createTemporaryObject(sheetComponent, scene, { store: store, agentId: agentId || "" });
        sheet.open();
        tryCompare(sheet, "opened", true, 2000);
        return { store: store, sheet: sheet };
    }

    function child(sheet, name) {
        const found = findChild(sheet.contentItem, name);
        verify(found !== null, "no " + name);
        return found;
    }

    // Rows are made again whenever the sheet's state changes: pressed from
    // the keyboard, never at a place a made-again row may have left.
    function press(item) {
        item.forceActiveFocus();
        keyClick(Qt.Key_Space);
    }

    function type(field, text) {
        field.forceActiveFocus();
        for (let i = 0; i < text.length; ++i)
            keyClick(text[i]);
    }

    function test_addingFromThePresets() {
        const w = open([{ id: "a1", name: "Ada" }], "a1", { claude: true });
        compare(child(w.sheet, "editorTitle").text, "Add an agent");
        compare(child(w.sheet, "leadingButton").text, "Cancel");
        verify(!child(w.sheet, "confirmButton").visible);
        compare(findChild(child(w.sheet, "preset_claude"), "presetStatus").text, "Installed");
        compare(findChild(child(w.sheet, "preset_codex"), "presetStatus").text, "Not found on the computer");
        verify(!findChild(child(w.sheet, "preset_api"), "presetStatus").visible);

        // The server finds another tool while the sheet is open.
        TestAgents.setInstalled(w.store, { claude: true, codex: true });
        // The rows are made again: ask for the row anew each time.
        tryVerify(() => findChild(child(w.sheet, "preset_codex"), "presetStatus").text === "Installed", 5000);

        // The rows were made again; the keyboard reaches the one wanted.
        child(w.sheet, "preset_api").forceActiveFocus();
        keyClick(Qt.Key_Space);
        tryCompare(child(w.sheet, "editorTitle"), "text", "Add API", 2000);
        compare(child(w.sheet, "leadingButton").text, "Back");
        compare(child(w.sheet, "confirmButton").text, "Add");
        verify(child(w.sheet, "confirmButton").enabled);
        verify(child(w.sheet, "apiSection").visible);
        verify(child(w.sheet, "toolsSwitch").checked);
        verify(!child(w.sheet, "healthSwitch").checked);
        verify(!child(w.sheet, "lookSection").visible);
        verify(!child(w.sheet, "removeButton").visible);
        compare(child(w.sheet, "apiKeyField").prompt, "Leave empty if the API needs none");
        verify(child(w.sheet, "apiKeyField").field.echoMode === TextInput.Password);

        type(child(w.sheet, "nameField").field, "Grace");
        compare(child(w.sheet, "editorTitle").text, "Add Grace");
        // The keyboard moves on from the name to the address.
        keyClick(Qt.Key_Tab);
        verify(child(w.sheet, "baseUrlField").field.activeFocus);

        mouseClick(child(w.sheet, "leadingButton"));
        tryCompare(child(w.sheet, "editorTitle"), "text", "Add an agent", 2000);
        verify(w.sheet.visible);
    }

    function test_acpNeedsACommandAndWebhookKeyFollowsTheAddress() {
        const w = open([{ id: "a1", name: "Ada" }], "a1");
        mouseClick(child(w.sheet, "preset_acp"));
        tryVerify(() => child(w.sheet, "acpSection").visible, 2000);
        verify(!child(w.sheet, "confirmButton").enabled);
        type(child(w.sheet, "acpCommandField"), "goose acp");
        verify(child(w.sheet, "confirmButton").enabled);
        verify(child(w.sheet, "fullAccessSwitch").visible);

        mouseClick(child(w.sheet, "leadingButton"));
        tryVerify(() => findChild(w.sheet.contentItem, "preset_mcp") !== null, 2000);
        // The last row lies below the fold: the keyboard reaches it.
        child(w.sheet, "preset_mcp").forceActiveFocus();
        keyClick(Qt.Key_Space);
        tryVerify(() => child(w.sheet, "webhookSection").visible, 2000);
        verify(!child(w.sheet, "webhookKeyField").visible);
        type(child(w.sheet, "webhookField").field, "h");
        verify(child(w.sheet, "webhookKeyField").visible);
        keyClick(Qt.Key_Backspace);
        verify(!child(w.sheet, "webhookKeyField").visible);
    }

    // Scrolled to its end, the preset list shows its last row whole.
    function test_lastPresetScrollsIntoView() {
        const w = open([{ id: "a1", name: "Ada" }], "a1");
        const scroller = child(w.sheet, "editorScroller");
        const flick = scroller.contentItem;
        TestWait.forFrame(w.sheet.contentItem);
        verify(flick.contentHeight > flick.height, "the presets fit without scrolling");
        flick.contentY = flick.contentHeight - flick.height;
        TestWait.forFrame(w.sheet.contentItem);
        const last = child(w.sheet, "preset_mcp");
        const bottom = last.mapToItem(flick, 0, last.height).y;
        verify(bottom <= flick.height, "the last row ends at " + bottom + " below the view's " + flick.height);
        grabImage(w.sheet.contentItem.parent).save(TestAgents.screenshotPath("agent-editor-presets-end.png"));
    }

    function test_editingACodingAgent() {
        const w = open([{ id: "a1", name: "Ada", kind: "codex", config: { model: "big", effort: "xhigh", shell: true } },
                        { id: "a2", name: "Bo" }], "a1", {}, "a1");
        compare(child(w.sheet, "editorTitle").text, "Ada settings");
        compare(child(w.sheet, "confirmButton").text, "Save");
        tryVerify(() => findChild(w.sheet.contentItem, "modelRow0") !== null, 5000);
        verify(findChild(child(w.sheet, "modelRow0"), "checkmark").visible);
        verify(!findChild(child(w.sheet, "modelRow1"), "checkmark").visible);
        compare(child(w.sheet, "effortPicker").displayText, "Extra high");
        tryCompare(findChild(child(w.sheet, "runtimeSection"), "runtimeVersion"), "text", "0.41.0", 5000);
        verify(child(w.sheet, "updateButton").visible);
        verify(child(w.sheet, "fullAccessSwitch").checked);
        // The lead's switch is on and cannot be turned off.
        verify(child(w.sheet, "leadSwitch").checked);
        verify(!child(w.sheet, "leadSwitch").enabled);
        verify(!child(w.sheet, "lookHealthSwitch").visible);
        // Below the fold: switched from the keyboard.
        child(w.sheet, "lookSwitch").forceActiveFocus();
        keyClick(Qt.Key_Space);
        verify(child(w.sheet, "lookHealthSwitch").visible);

        // Choosing a model without that effort resets the picker.
        press(child(w.sheet, "modelRow1"));
        verify(findChild(child(w.sheet, "modelRow1"), "checkmark").visible);
        verify(!child(w.sheet, "effortSection").visible);
        press(child(w.sheet, "modelRow0"));
        compare(child(w.sheet, "effortPicker").displayText, "Default");
        TestWait.forFrame(scene);
        grabImage(w.sheet.contentItem.parent).save(TestAgents.screenshotPath("agent-editor-codex.png"));

        mouseClick(child(w.sheet, "confirmButton"));
        tryCompare(w.sheet, "visible", false, 5000);
        const sent = TestAgents.requests(w.store);
        compare(sent[sent.length - 2], 'PUT /api/agents/a1/look {"access":"workspace"}');
        compare(sent[sent.length - 1],
                'PATCH /api/agents/a1 {"config":{"model":"big","modelLabel":"Big model","shell":true},"name":"Ada"}');
    }

    function test_editingAnApiAgent() {
        const w = open([{ id: "a1", name: "Ada" },
                        { id: "a2", name: "Local model", kind: "openai",
                          config: { baseUrl: "http://127.0.0.1:11434/v1", model: "llama3", apiKeySet: true,
                                    tools: true, health: true } }], "a1", {}, "a2");
        verify(!findChild(w.sheet.contentItem, "runtimeSection"));
        compare(child(w.sheet, "apiKeyField").prompt, "Saved. Type to replace it.");
        compare(child(w.sheet, "apiKeyField").field.text, "");
        compare(child(w.sheet, "baseUrlField").field.text, "http://127.0.0.1:11434/v1");
        tryVerify(() => findChild(w.sheet.contentItem, "modelRow2") !== null, 5000);
        // The agent's model is not in the server's list: it stays, last.
        compare(child(w.sheet, "modelRow2").Accessible.description, "Not in the current list");
        verify(child(w.sheet, "modelRow2").Accessible.selected);
        verify(!child(w.sheet, "leadSwitch").checked);
        verify(child(w.sheet, "leadSwitch").enabled);
        verify(child(w.sheet, "healthSwitch").checked);
        TestWait.forFrame(scene);
        grabImage(w.sheet.contentItem.parent).save(TestAgents.screenshotPath("agent-editor-api.png"));
    }

    function test_removeAsksFirst() {
        const w = open([{ id: "a1", name: "Ada", kind: "mcp" }], "a1", {}, "a1");
        mouseClick(child(w.sheet, "removeButton"));
        const confirmation = findChild(w.sheet, "removeConfirmation");
        tryCompare(confirmation, "opened", true, 2000);
        mouseClick(findChild(confirmation.contentItem, "keepButton"));
        tryCompare(confirmation, "visible", false, 2000);
        verify(!w.sheet.editor.removing);
        verify(w.sheet.visible);

        mouseClick(child(w.sheet, "removeButton"));
        tryCompare(confirmation, "opened", true, 2000);
        const remove = findChild(confirmation.contentItem, "confirmRemoveButton");
        compare(remove.text, "Remove Ada and its chat");
        mouseClick(remove);
        tryCompare(w.sheet, "visible", false, 5000);
        compare(TestAgents.requests(w.store).filter(line => line.startsWith("DELETE")), ["DELETE /api/agents/a1"]);
    }

    function test_failureShowsAndKeepsTheForm() {
        const w = open([{ id: "a1", name: "Ada", kind: "command", config: { command: "run" } }], "a1", {}, "a1");
        TestAgents.serve(w.store, "PATCH", "/api/agents/a1", 400, '{"error":"That name is taken."}');
        type(child(w.sheet, "nameField").field, "!");
        mouseClick(child(w.sheet, "confirmButton"));
        tryCompare(child(w.sheet, "editorError"), "text", "That name is taken.", 5000);
        verify(child(w.sheet, "editorError").visible);
        compare(child(w.sheet, "nameField").field.text, "Ada!");
        compare(child(w.sheet, "commandLineField").text, "run");
        verify(w.sheet.visible);
    }
}
}
