import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The main view of a window connected to a fake server: its layouts, the
// agent rail, the agent menu, the connection banner and the add-environment
// sheet.
Item {
    id: scene
    width: 1200
    height: 800

ViewTestCase {
    id: testCase
    name: "MainView"
    when: windowShown

    readonly property var roster: [
        { id: "a1", name: "Ada", state: "working" },
        { id: "a2", name: "Grace", state: "asking" },
        { id: "a3", name: "Linus", state: "idle" },
        { id: "a4", name: "Margaret", state: "error" }
    ]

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

    // A window on the environment of a fake server whose agents are `roster`
    // (or `agents`) and whose lead is a1; `extra` environments are saved after it.
    function connect(extra, agents, width, name) {
        const address = TestEnvironments.serverWithRoster(agents || roster, "a1");
        const environments = TestEnvironments.make([{ name: name || "Studio", url: address }].concat(extra || []));
        environments.start();
        const state = createTemporaryObject(stateComponent, testCase, { source: environments });
        const root = createTemporaryObject(rootComponent, scene, { screenState: state, systemAppearance: null,
                                                                   width: width || scene.width });
        tryVerify(() => findChild(root, "mainView") !== null, 10000, "the main view did not show");
        const view = findChild(root, "mainView");
        tryCompare(findChild(view, "agentRows"), "count", (agents || roster).length, 5000);
        return { address: address, environments: environments, state: state, root: root, view: view,
                 ui: root.environmentRoot.ui, store: environments.currentStore };
    }

    function requestsTo(address, method, target) {
        return TestEnvironments.requests(address).filter(r => r.method === method && r.target === target);
    }

    function row(view, index) {
        return findChild(view, "agentRows").itemAt(index);
    }

    function test_layoutFollowsTheWidth() {
        const w = connect();
        const layout = findChild(w.view, "layoutLoader");
        compare(layout.item.objectName, "wideLayout");
        compare(w.ui.layout.wide, true);

        w.root.width = 900;
        compare(layout.item.objectName, "narrowLayout");
        compare(w.ui.layout.wide, false);
        compare(w.ui.layout.width, 900);

        w.root.width = 900.5;
        compare(layout.item.objectName, "wideLayout");
        compare(w.ui.layout.wide, true);
        compare(w.ui.layout.width, 900.5);
    }

    // The palette, the picture viewer and the server banner keep their
    // places empty until they arrive; with no update to announce the update
    // pill takes no room.
    function test_slotsAreEmpty() {
        const w = connect();
        for (const name of ["paletteSlot", "pictureViewerSlot", "serverBannerSlot"]) {
            const slot = findChild(w.view, name);
            verify(slot, name);
            compare(slot.children.length, 0, name);
        }
        const pill = findChild(w.view, "updatePill");
        verify(pill);
        verify(!pill.visible);
        compare(pill.implicitHeight, 0);
    }

    function test_railListsTheAgentsInOrderWithTheirStatus() {
        const w = connect();
        const names = [];
        const statuses = [];
        for (let i = 0; i < 4; ++i) {
            names.push(findChild(row(w.view, i), "rowName").text);
            statuses.push(findChild(row(w.view, i), "rowStatus").text);
        }
        compare(names, ["Ada", "Grace", "Linus", "Margaret"]);
        compare(statuses[0], "Working…");
        compare(statuses[1], "Waiting for decision");
        compare(statuses[3], "Last reply failed");
        verify(findChild(row(w.view, 0), "rowLeadMark").visible);
        verify(!findChild(row(w.view, 1), "rowLeadMark").visible);
    }

    function test_clickingARowOpensItsChat() {
        const w = connect();
        mouseClick(row(w.view, 2));
        compare(w.store.chats.selectedID, "a3");
        verify(row(w.view, 2).selected);
        const chat = findChild(w.view, "chatView");
        verify(chat.visible);
        compare(chat.agentId, "a3");
        compare(chat.Accessible.name, "Linus");
        // Its chat loads.
        tryVerify(() => TestEnvironments.requests(w.address).some(r => r.target.startsWith("/api/agents/a3/messages")));
    }

    function test_draggingARowThreePlacesDownSavesTheOrderOnce() {
        const w = connect();
        const first = row(w.view, 0);
        const step = row(w.view, 1).y - first.y;
        mousePress(first, 40, first.height / 2);
        for (let dy = 4; dy <= 3 * step; dy += 4)
            mouseMove(first, 40, first.height / 2 + dy);
        mouseRelease(first, 40, first.height / 2 + 3 * step);

        const names = [];
        for (let i = 0; i < 4; ++i)
            names.push(row(w.view, i).agentId);
        compare(names, ["a2", "a3", "a4", "a1"]);
        // Nothing is sent until the moves have paused.
        compare(requestsTo(w.address, "POST", "/api/agents/order").length, 0);
        TestEnvironments.advance(400);
        tryVerify(() => requestsTo(w.address, "POST", "/api/agents/order").length > 0);
        const sent = requestsTo(w.address, "POST", "/api/agents/order");
        compare(JSON.parse(sent[0].body).ids, ["a2", "a3", "a4", "a1"]);

        // A later request is the barrier: no second order went out before it.
        TestEnvironments.advance(2000);
        w.store.agentOps.makeLead("a3");
        tryVerify(() => requestsTo(w.address, "POST", "/api/lead").length === 1);
        compare(requestsTo(w.address, "POST", "/api/agents/order").length, 1);
    }

    function test_aMovedRowSlidesToItsPlace() {
        const w = connect();
        const first = row(w.view, 0);
        const top = first.y;
        const step = row(w.view, 1).y - top;
        mousePress(first, 40, first.height / 2);
        for (let dy = 4; dy <= step; dy += 4)
            mouseMove(first, 40, first.height / 2 + dy);
        tryVerify(() => row(w.view, 0).agentId === "a2", 2000, "the rows did not swap");
        const moved = row(w.view, 0);
        verify(moved.y > top, "the row jumped to its new place");
        tryCompare(moved, "y", top, 1000);
        mouseRelease(first, 40, first.height / 2 + step);
    }

    function menuItem(menu, text) {
        for (let i = 0; i < menu.count; ++i) {
            const item = menu.itemAt(i);
            if (item && item.text === text)
                return item;
        }
        return null;
    }

    function test_leadMenuHasNoMakeLead() {
        const w = connect();
        mouseClick(row(w.view, 0), 40, 10, Qt.RightButton);
        const leadMenu = findChild(row(w.view, 0), "agentMenu");
        tryCompare(leadMenu, "opened", true);
        verify(!menuItem(leadMenu, "Make Lead").visible);
        verify(menuItem(leadMenu, "Search in Chat").visible);
        leadMenu.close();
        tryCompare(leadMenu, "opened", false);

        mouseClick(row(w.view, 1), 40, 10, Qt.RightButton);
        const otherMenu = findChild(row(w.view, 1), "agentMenu");
        tryCompare(otherMenu, "opened", true);
        verify(menuItem(otherMenu, "Make Lead").visible);
        otherMenu.close();
    }

    function test_clearChatAsksFirst() {
        const w = connect();
        mouseClick(row(w.view, 1), 40, 10, Qt.RightButton);
        const menu = findChild(row(w.view, 1), "agentMenu");
        tryCompare(menu, "opened", true);
        // The menu lays its items out in its first frame.
        TestWait.forFrame(menu.contentItem);
        mouseClick(menuItem(menu, "Clear Chat…"));

        const dialog = findChild(w.view, "clearChatDialog");
        tryCompare(dialog, "opened", true);
        compare(dialog.title, "Clear the chat with Grace?");
        compare(requestsTo(w.address, "POST", "/api/agents/a2/clear").length, 0);
        mouseClick(findChild(dialog, "confirmClearButton"));
        tryCompare(dialog, "opened", false);
        compare(w.ui.sheets.clearingId, "");
        tryVerify(() => requestsTo(w.address, "POST", "/api/agents/a2/clear").length === 1);
    }

    function test_sessionEntryOpensTheAgentsSessionSheet() {
        const w = connect();
        mouseClick(row(w.view, 1), 40, 10, Qt.RightButton);
        const menu = findChild(row(w.view, 1), "agentMenu");
        tryCompare(menu, "opened", true);
        TestWait.forFrame(menu.contentItem);
        mouseClick(menuItem(menu, "Session…"));

        tryVerify(() => findChild(w.root, "sessionSheet") !== null, 5000, "no session sheet");
        const sheet = findChild(w.root, "sessionSheet");
        tryCompare(sheet, "opened", true);
        compare(sheet.agentId, "a2");
        keyClick(Qt.Key_Escape);
        tryCompare(w.ui.sheets, "kind", WindowSheets.SheetKind.None);
        tryVerify(() => findChild(w.root, "sessionSheet") === null);
    }

    function test_cancelledClearClearsNothing() {
        const w = connect();
        w.ui.sheets.askToClear("a3", "Linus");
        const dialog = findChild(w.view, "clearChatDialog");
        tryCompare(dialog, "opened", true);
        mouseClick(findChild(dialog, "cancelClearButton"));
        tryCompare(dialog, "opened", false);
        compare(w.ui.sheets.clearingId, "");
        // The clear of another agent is the barrier.
        w.store.agentOps.clearChat("a4");
        tryVerify(() => requestsTo(w.address, "POST", "/api/agents/a4/clear").length === 1);
        compare(requestsTo(w.address, "POST", "/api/agents/a3/clear").length, 0);
    }

    // A sheet closed with Escape gives the focus back to the control that
    // opened it, still showing its ring, and Tab goes on from there.
    function test_escapeGivesTheFocusBack() {
        const w = connect();
        const usage = findChild(w.view, "usageButton");
        const win = w.root.Window.window;
        for (let i = 0; i < 60 && !usage.activeFocus; ++i)
            keyClick(Qt.Key_Tab);
        verify(usage.activeFocus, "Tab did not reach the usage button");
        keyClick(Qt.Key_Space);
        tryVerify(() => findChild(w.root, "usageSheet") !== null && findChild(w.root, "usageSheet").opened, 5000,
                  "no usage sheet");
        keyClick(Qt.Key_Escape);
        tryCompare(w.ui.sheets, "kind", WindowSheets.SheetKind.None);
        tryVerify(() => usage.activeFocus, 2000, "the focus went to " + win.activeFocusItem);
        verify(findChild(usage, "focusRing").visible);
        const next = usage.nextItemInFocusChain(true);
        keyClick(Qt.Key_Tab);
        verify(next.activeFocus);
    }

    function test_offlineShowsTheReconnectingBanner() {
        const w = connect();
        const banner = findChild(w.view, "connectionBanner");
        verify(!banner.visible);
        TestEnvironments.cutStreams(w.address);
        tryCompare(banner, "visible", true, 5000);
        compare(banner.Accessible.name, "Lost the connection to Ostrel. Reconnecting…");
    }

    // The banner stands above the message box, in either layout.
    function test_reconnectingBannerLeavesTheMessageBoxFree_data() {
        return [{ tag: "wide", width: 1200 }, { tag: "narrow", width: 700 }];
    }
    function test_reconnectingBannerLeavesTheMessageBoxFree(data) {
        const w = connect();
        w.root.width = data.width;
        mouseClick(row(w.view, 1));
        if (!w.ui.layout.wide)
            w.ui.layout.railOpen = false;
        let box = null;
        tryVerify(() => (box = findChild(w.view, "messageBox")) !== null && box.visible, 5000, "no message box");
        const banner = findChild(w.view, "connectionBanner");
        TestEnvironments.cutStreams(w.address);
        tryCompare(banner, "opacity", 1, 5000);
        const bannerBottom = banner.mapToItem(w.root, 0, banner.height).y;
        const boxTop = box.mapToItem(w.root, 0, 0).y;
        verify(bannerBottom <= boxTop, "the banner ends at " + bannerBottom + ", the box starts at " + boxTop);
    }

    // Opening the chat's search keeps what the chat shows inside the window:
    // the bar, the list and, in the wide layout, the message box below them;
    // the narrow layout gives the box's place to the search.
    function test_searchKeepsTheChatInTheWindow_data() {
        return [{ tag: "wide", width: 1200, box: true }, { tag: "narrow", width: 700, box: false }];
    }
    function test_searchKeepsTheChatInTheWindow(data) {
        const w = connect();
        mouseClick(row(w.view, 1));
        const before = findChild(w.view, "chatView");
        w.root.width = data.width;
        compare(w.ui.layout.wide, data.box);
        // A chat view that leaves the screen closes its search as it goes:
        // let the wide layout's go first.
        tryVerify(() => findChild(w.view, "chatView") !== null);
        const chat = findChild(w.view, "chatView");
        verify(data.box || chat !== before);
        if (chat !== before)
            verify(TestWait.forDeletion(before), "the wide layout's chat view stayed");
        tryVerify(() => chat.visible && findChild(chat, "messageBox").visible, 5000);
        chat.chat.search.open();
        let bar = null;
        tryVerify(() => (bar = findChild(chat, "chatSearchBar")) !== null && bar.visible, 5000, "no search bar");
        TestWait.forFrame(w.root);
        verify(chat.chat.search.searchingHere);
        const inWindow = item => {
            const top = item.mapToItem(w.root, 0, 0).y;
            return top >= 0 && top + item.height <= w.root.height + 0.5;
        };
        verify(inWindow(bar), "the search bar leaves the window");
        const list = findChild(chat, "chatList");
        verify(list.height > 100 && inWindow(list), "the list leaves the window");
        const box = findChild(chat, "messageBox");
        compare(box.visible, data.box);
        if (data.box)
            verify(inWindow(box), "the message box leaves the window");
        grabImage(w.root).save(TestShell.pictureFolder + "/mainview-search-" + data.tag + ".png");
    }

    // Long names and model lines end in "…" before the settings button, at
    // every rail width and in the narrow layout's drawer.
    function test_longNamesAndModelsAreElided_data() {
        return [
            { tag: "narrowest rail", rail: 180 },
            { tag: "default rail", rail: 208 },
            { tag: "widest rail", rail: 360 },
            { tag: "drawer", rail: 0 },
        ];
    }
    function test_longNamesAndModelsAreElided(data) {
        const longName = "Archibald Montgomery-Fitzwilliam the Third of Long Names";
        const w = connect([], [
            { id: "a1", name: longName, state: "idle",
              runsOn: { harness: "Claude Code", model: "a-very-long-model-name-that-goes-on-and-on-2025-preview" } },
            { id: "a2", name: "Grace", state: "idle", runsOn: { harness: "Claude Code", model: "small" } },
        ]);
        if (data.rail > 0) {
            w.ui.layout.railWidth = data.rail;
        } else {
            w.root.width = 700;
            w.ui.layout.railOpen = true;
            tryCompare(findChild(w.view, "drawerRail"), "x", 0, 5000);
        }
        const first = row(w.view, 0);
        // The settings button shows on the hovered row.
        mouseMove(first, 20, first.height / 2);
        TestWait.forFrame(w.root);
        const name = findChild(first, "rowName");
        const status = findChild(first, "rowStatus");
        const badge = findChild(first, "rowHarness");
        const settings = findChild(first, "rowSettingsButton");
        const settingsLeft = settings.mapToItem(first, 0, 0).x;
        verify(name.truncated, "the name is not elided");
        verify(status.truncated, "the model line is not elided");
        verify(badge.visible);
        const clear = item => {
            const right = item.mapToItem(first, item.width, 0).x;
            verify(right <= settingsLeft, item.objectName + " ends at " + right + ", under the button at " + settingsLeft);
        };
        clear(name);
        clear(badge);
        clear(status);
        // The badge is whole where the rail leaves the name a few letters
        // beside it; on narrow rails it gives way, not those letters.
        if (data.rail === 0 || data.rail >= 300)
            verify(badge.width >= badge.implicitWidth - 1, "the badge is cut: " + badge.width);
        verify(name.width >= 39, "the name is down to " + name.width);
        // A short name with room beside its badge keeps its whole text.
        if (data.rail >= 300)
            verify(!findChild(row(w.view, 1), "rowName").truncated, "Grace is elided");
        if (data.rail === 0)
            grabImage(w.root).save(TestShell.pictureFolder + "/mainview-long-names-drawer.png");
        else if (data.rail === 180)
            grabImage(w.root).save(TestShell.pictureFolder + "/mainview-long-names-rail.png");
    }

    // A long environment name stays on its line in the rail's header and
    // ends in "…" before the chevron, which stays inside the rail and, in
    // the drawer, clear of the close button.
    function test_longEnvironmentNameIsElided_data() {
        return [
            { tag: "narrowest rail", rail: 180 },
            { tag: "widest rail", rail: 360 },
            { tag: "drawer", rail: 0 },
        ];
    }
    function test_longEnvironmentNameIsElided(data) {
        const w = connect([{ name: "Other", url: TestEnvironments.unreachableAddress() }], null, 0,
                          "The Studio Computer Under the Stairs Beside the Old Piano");
        let rail = findChild(w.view, "agentRail");
        if (data.rail > 0) {
            w.ui.layout.railWidth = data.rail;
        } else {
            w.root.width = 700;
            w.ui.layout.railOpen = true;
            rail = findChild(w.view, "drawerRail");
            tryCompare(rail, "x", 0, 5000);
        }
        TestWait.forFrame(w.root);
        const name = findChild(rail, "switcherEnvironmentName");
        const chevron = findChild(rail, "switcherChevron");
        verify(name.visible);
        verify(name.truncated, "the name is not elided");
        compare(name.lineCount, 1);
        verify(name.width > 0);
        const right = item => item.mapToItem(rail, item.width, 0).x;
        verify(right(name) <= chevron.mapToItem(rail, 0, 0).x, "the name runs under the chevron");
        verify(right(chevron) <= rail.width, "the chevron ends at " + right(chevron) + " in a rail of " + rail.width);
        if (data.rail === 0) {
            const close = findChild(rail, "closeRailButton");
            verify(close.visible);
            verify(right(chevron) <= close.mapToItem(rail, 0, 0).x, "the header runs under the close button");
            grabImage(w.root).save(TestShell.pictureFolder + "/mainview-long-environment-drawer.png");
        }
    }

    function openAddForm(w) {
        w.ui.sheets.show(WindowSheets.SheetKind.AddEnvironment);
        tryVerify(() => findChild(w.root, "addEnvironmentView") !== null);
        const sheet = findChild(w.root, "addEnvironmentView");
        tryCompare(sheet, "opened", true);
        return sheet;
    }

    function type(field, text) {
        field.forceActiveFocus();
        for (const c of text)
            keyClick(c);
    }

    function test_addFormWantsAnAddress() {
        const w = connect();
        const sheet = openAddForm(w);
        const add = findChild(sheet, "addButton");
        // Both fields start at one place and read from the left; the sheet
        // is as tall as what it holds.
        const addressField = findChild(sheet, "addressField");
        const nameField = findChild(sheet, "nameField");
        TestWait.forFrame(w.root);
        compare(addressField.mapToItem(sheet.contentItem, 0, 0).x, nameField.mapToItem(sheet.contentItem, 0, 0).x);
        compare(addressField.horizontalAlignment, TextInput.AlignLeft);
        compare(sheet.height, sheet.implicitHeight);
        verify(sheet.contentItem.height - add.mapToItem(sheet.contentItem, 0, add.height).y < 4);
        grabImage(w.root).save(TestEnvironments.screenshotPath("add-environment-form.png"));
        verify(!add.enabled);
        type(findChild(sheet, "addressField"), "  ");
        verify(!add.enabled);
        keyClick(Qt.Key_Return);
        verify(!sheet.form.busy);
        compare(w.environments.count, 1);
    }

    function test_addFormSelectsAnAddressAlreadySaved() {
        const other = TestEnvironments.serverWithRoster(roster, "a1");
        const w = connect([{ name: "Lab", url: other }]);
        const before = w.state.selectedId;
        const sheet = openAddForm(w);
        type(findChild(sheet, "addressField"), other);
        type(findChild(sheet, "nameField"), "Ignored");
        mouseClick(findChild(sheet, "addButton"));
        tryVerify(() => w.state.selectedId !== before);
        compare(w.state.activeName, "Lab");
        compare(w.environments.count, 2);
        // The new selection's window has no sheet open.
        tryVerify(() => findChild(w.root, "addEnvironmentView") === null);
    }

    function test_addFormKeepsWhatWasTypedWhenItFails() {
        const w = connect();
        const sheet = openAddForm(w);
        const address = TestEnvironments.unreachableAddress();
        type(findChild(sheet, "addressField"), address);
        type(findChild(sheet, "nameField"), "Studio Mac");
        mouseClick(findChild(sheet, "addButton"));
        const error = findChild(sheet, "addError");
        tryCompare(error, "visible", true, 10000);
        verify(error.text.indexOf("Could not reach Ostrel") === 0, error.text);
        verify(sheet.opened);
        compare(findChild(sheet, "addressField").text, address);
        compare(findChild(sheet, "nameField").text, "Studio Mac");
        verify(findChild(sheet, "addButton").enabled);
        compare(w.environments.count, 1);
    }

    // Not a check: pictures of the wide and the narrow window, saved in the
    // build folder for a person to look at.
    function test_zz_pictures() {
        TestShell.setReduceMotion(true);
        const w = connect();
        mouseClick(row(w.view, 1));
        TestWait.forFrame(w.root);
        grabImage(w.root).save(TestShell.pictureFolder + "/mainview-wide.png");
        w.root.width = 800;
        tryVerify(() => findChild(w.view, "narrowLayout") !== null);
        w.ui.layout.railOpen = true;
        tryCompare(findChild(w.view, "drawerRail"), "x", 0);
        TestWait.forFrame(w.root);
        grabImage(w.root).save(TestShell.pictureFolder + "/mainview-narrow-drawer.png");
        verify(TestShell.fileExists(TestShell.pictureFolder + "/mainview-narrow-drawer.png"));
    }
}
}
