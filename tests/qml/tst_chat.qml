import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The chat pane of a window connected to a fake server whose agent holds 200
// messages: opening at the end, following a growing reply, leaving and
// coming back to the end, paging back in place, search and its requests,
// and the setup box of a connector agent.
Item {
    id: scene
    width: 1200
    height: 800

ViewTestCase {
    id: testCase
    name: "Chat"
    when: windowShown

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

    // A window on a fake server with the chat of Ada (a1) selected.
    function open(options) {
        const o = Object.assign({ count: 200, firstPage: 200, needles: [], mcpUrl: "", searchFails: false, agent: 0 },
                                options || {});
        const address = TestEnvironments.serverWithChat(o.count, o.firstPage, o.needles, o.mcpUrl, o.searchFails);
        const environments = TestEnvironments.make([{ name: "Studio", url: address }]);
        environments.start();
        const state = createTemporaryObject(stateComponent, testCase, { source: environments });
        const root = createTemporaryObject(rootComponent, scene, { screenState: state, systemAppearance: null });
        tryVerify(() => findChild(root, "mainView") !== null, 10000, "the main view did not show");
        const view = findChild(root, "mainView");
        tryCompare(findChild(view, "agentRows"), "count", 2, 5000);
        const onFrame = o.onFrame ? () => o.onFrame(view) : null;
        if (onFrame)
            scene.Window.window.frameSwapped.connect(onFrame);
        mouseClick(findChild(view, "agentRows").itemAt(o.agent));
        tryVerify(() => findChild(view, "chatView") !== null);
        const chat = findChild(view, "chatView");
        tryVerify(() => chat.chat.loaded, 5000, "the chat did not load");
        return { address: address, root: root, view: view, chat: chat, list: findChild(chat, "chatList"),
                 scroller: findChild(chat, "chatScroller"), ui: root.environmentRoot.ui,
                 store: environments.currentStore, state: chat.chat,
                 stopFrames: () => { if (onFrame) scene.Window.window.frameSwapped.disconnect(onFrame); } };
    }

    function requests(w, prefix) {
        return TestEnvironments.requests(w.address).filter(r => r.method === "GET" && r.target.startsWith(prefix));
    }

    // The bottom of the last row against the bottom of the list.
    function endGap(list) {
        const item = list.itemAtIndex(list.count - 1);
        if (!item)
            return 1e9;
        return list.contentY + list.height - (item.y + item.height);
    }
    function atEnd(list) {
        return Math.abs(endGap(list)) <= 1;
    }
    // Where a message stands below the top of the list; NaN when not laid out.
    function messageTop(w, id) {
        const item = w.list.itemAtIndex(w.state.window.rowOf(id));
        return item ? item.y + item.messageY - w.list.contentY : NaN;
    }
    function onScreen(w, id) {
        const top = messageTop(w, id);
        return !isNaN(top) && top >= -1 && top < w.list.height;
    }

    function test_opensAtTheNewestMessage() {
        const w = open();
        compare(w.list.count, 60);
        compare(w.state.window.start, 140);
        tryVerify(() => atEnd(w.list), 5000, "the last row is not at the bottom");
        verify(w.state.pinned);
        verify(!findChild(w.chat, "goToNewest").shown);
        // The map of the user's own messages shows; every row leans right of it.
        verify(findChild(w.chat, "messageMap").visible);
        compare(w.state.map.marks.length, 100);
        // The rows on screen are told once the frame is drawn.
        tryCompare(w.state.map, "currentMark", "m199");
    }

    // A chat shorter than the pane sits next to the message box, and stays
    // there as a reply is added.
    function test_aShortChatSitsAtTheBottom() {
        const w = open({ count: 3, firstPage: 3 });
        // Shorter than the pane, the rows end at its bottom only with the
        // space above them.
        verify(w.list.contentHeight < w.list.height - 100, "the chat is not short");
        tryVerify(() => atEnd(w.list), 5000, "the last row is not at the bottom");
        TestEnvironments.pushEvent(w.address, "message.upsert",
                                   { id: "m4", seq: 4, agentId: "a1", role: "agent", text: "One more.",
                                     status: "done", createdAt: "2024-05-01T10:00:00Z", attachments: [] });
        tryCompare(w.list, "count", 4, 5000);
        tryVerify(() => atEnd(w.list), 5000, "the new last row is not at the bottom");
    }

    // Every frame drawn while the reply grows shows its end, not only the
    // frame after.
    function test_aGrowingLastRowStaysPinned() {
        const gaps = [];
        let list = null;
        const w = open({ onFrame: view => {
            if (list && list.height > 0)
                gaps.push(Math.round(endGap(list)));
        } });
        tryVerify(() => atEnd(w.list), 5000);
        list = w.list;
        for (let i = 0; i < 4; ++i) {
            const before = w.list.contentHeight;
            TestEnvironments.pushEvent(w.address, "message.delta",
                                       { id: "m200", agentId: "a1", delta: "\n\nAnother paragraph, streamed in." });
            tryVerify(() => w.list.contentHeight > before + 10, 5000, "the reply did not grow");
            TestWait.forFrame(w.list);
        }
        tryVerify(() => atEnd(w.list), 5000, "the list did not follow the reply");
        w.stopFrames();
        verify(gaps.every(gap => Math.abs(gap) <= 1), "gaps at the end: " + gaps.join(", "));
        verify(w.state.pinned);
        // A new message follows too.
        TestEnvironments.pushEvent(w.address, "message.upsert",
                                   { id: "m201", seq: 201, agentId: "a1", role: "agent", text: "A new reply",
                                     status: "done", createdAt: "2024-05-01T10:00:00Z", attachments: [], activity: [] });
        tryVerify(() => w.state.newestId === "m201", 5000);
        tryVerify(() => atEnd(w.list), 5000);
        compare(w.list.count, 60);
    }

    function test_flickUpAndGoToTheNewest() {
        const w = open();
        tryVerify(() => atEnd(w.list), 5000);
        const button = findChild(w.chat, "goToNewest");
        mouseDrag(w.list, w.list.width / 2, 100, 0, 500);
        tryVerify(() => !w.state.pinned, 3000, "a flick up did not unpin");
        tryVerify(() => !w.list.moving, 5000);
        verify(endGap(w.list) > 80);
        tryCompare(button, "opacity", 1, 2000);
        compare(button.Accessible.name, "Go to the newest message");
        mouseClick(button);
        verify(w.state.pinned);
        tryVerify(() => atEnd(w.list), 5000, "the list did not return to its end");
        tryCompare(button, "opacity", 0, 2000);
    }

    // Moved from the end by other means than a drag (the scroll bar, keys),
    // the list stays where it was put, though the rows built there are
    // seldom as high as estimated.
    function test_aMoveAwayFromTheEndStays() {
        const w = open();
        tryVerify(() => atEnd(w.list), 5000);
        TestWait.forFrame(w.list);
        const heightBefore = w.list.contentHeight;
        const moved = w.list.contentY - 3 * w.list.height;
        w.list.contentY = moved;
        compare(w.list.contentY, moved);
        verify(w.list.contentHeight !== heightBefore, "the move built no rows of another height");
        // The list is put in place in the frames it is drawn in: it stays
        // through several.
        for (let frame = 0; frame < 3; ++frame)
            TestWait.forFrame(w.list);
        compare(w.list.contentY, moved);
        verify(!w.state.pinned);
    }

    // A fold is kept by the store, not the row: it outlasts the row.
    function test_aFoldSurvivesScrollingAwayAndBack() {
        const w = open();
        tryVerify(() => atEnd(w.list), 5000);
        TestEnvironments.pushEvent(w.address, "message.upsert",
                                   { id: "m200", seq: 200, agentId: "a1", role: "agent", text: "Message 200",
                                     status: "done", createdAt: "2024-05-01T10:00:00Z", attachments: [],
                                     activity: [{ label: "Read" }, { label: "Edit" }, { label: "Test" }] });
        const steps = () => {
            const row = w.list.itemAtIndex(w.state.window.rowOf("m200"));
            const above = row ? findChild(row, "activityAbove") : null;
            return above ? above.item : null;
        };
        tryVerify(() => steps() !== null && steps().visible && findChild(steps(), "stepsToggle").visible, 5000,
                  "the steps did not fold");
        verify(!steps().opened);
        // The new row pins the list to its end; click once it has stopped there.
        const settle = () => {
            tryVerify(() => atEnd(w.list) && !w.list.moving, 5000);
            TestWait.forFrame(w.list);
        };
        settle();
        mouseClick(findChild(steps(), "stepsToggle"));
        tryVerify(() => steps().opened, 2000, "the fold did not open");

        w.list.positionViewAtBeginning();
        tryVerify(() => w.list.itemAtIndex(w.state.window.rowOf("m200")) === null, 5000, "the row stayed made");
        w.list.positionViewAtEnd();
        tryVerify(() => steps() !== null, 5000, "the row did not come back");
        verify(steps().opened, "the fold closed while its row was away");
        settle();
        mouseClick(findChild(steps(), "stepsToggle"));
        tryVerify(() => !steps().opened, 2000, "the fold did not close");
    }

    function test_showEarlierKeepsTheFirstRowInPlace_data() {
        return [
            { tag: "widening over loaded messages", firstPage: 200, requests: 0 },
            { tag: "loading an earlier page", firstPage: 60, requests: 1 },
        ];
    }
    function test_showEarlierKeepsTheFirstRowInPlace(data) {
        const w = open({ firstPage: data.firstPage });
        tryVerify(() => atEnd(w.list), 5000);
        // As a reader who scrolled up to the top of the window.
        w.state.pinned = false;
        tryVerify(() => {
            w.list.positionViewAtBeginning();
            return w.list.itemAtIndex(0) !== null && !w.state.pinned;
        }, 5000);
        TestWait.forFrame(w.list);
        const first = w.list.itemAtIndex(0);
        const firstId = first.message.id;
        compare(firstId, "m141");
        const button = findChild(first, "showEarlier");
        tryVerify(() => button.visible);
        TestWait.forFrame(w.list);
        const top = messageTop(w, firstId);
        mouseClick(button);
        tryVerify(() => w.list.count > 60, 5000, "no earlier rows appeared");
        verify(w.state.window.rowOf(firstId) > 0);
        tryVerify(() => !w.state.loadingEarlier, 5000);
        TestWait.forFrame(w.list);
        verify(Math.abs(messageTop(w, firstId) - top) <= 1,
               "the row moved from " + top + " to " + messageTop(w, firstId));
        verify(!w.state.pinned);
        compare(requests(w, "/api/agents/a1/messages?before=").length, data.requests);
    }

    // Going to the newest while an earlier page is on its way lets go of the
    // row held for that page: the list stays at its end.
    function test_goingToTheNewestLetsGoOfAHeldRow() {
        const w = open({ firstPage: 60 });
        tryVerify(() => atEnd(w.list), 5000);
        w.state.pinned = false;
        tryVerify(() => {
            w.list.positionViewAtBeginning();
            return w.list.itemAtIndex(0) !== null && !w.state.pinned;
        }, 5000);
        TestWait.forFrame(w.list);
        TestEnvironments.hangNext(w.address, "/api/agents/a1/messages");
        const button = findChild(w.list.itemAtIndex(0), "showEarlier");
        tryVerify(() => button.visible);
        mouseClick(button);
        tryVerify(() => w.state.loadingEarlier && w.scroller.holding, 5000, "no row was held");
        // Moved by other means than a drag (the scroll bar, keys), the list
        // stays where it was put.
        TestWait.forFrame(w.list);
        const moved = w.list.contentY + 200;
        w.list.contentY = moved;
        TestWait.forFrame(w.list);
        compare(w.list.contentY, moved);
        verify(w.scroller.holding);
        mouseClick(findChild(w.chat, "goToNewest"));
        tryVerify(() => !w.scroller.holding, 5000, "the row is still held");
        tryVerify(() => atEnd(w.list), 5000, "the list did not go to its end");
        TestWait.forFrame(w.list);
        verify(atEnd(w.list), "the list left its end");
        verify(w.state.pinned);
        verify(w.state.loadingEarlier);
    }

    function typeQuery(w, text) {
        const field = findChild(w.chat, "searchField");
        tryVerify(() => field.activeFocus);
        for (const c of text)
            keyClick(c);
        return field;
    }

    function test_searchStepsThroughMatchesAndLoadsAnOlderOne() {
        const w = open({ firstPage: 60, needles: [5, 150, 190] });
        findChild(w.chat, "searchButton").clicked();
        compare(w.ui.searching, "a1");
        typeQuery(w, "needle");
        TestShell.advance(200);
        tryCompare(findChild(w.chat, "searchCounter"), "text", "3 of 3", 5000);
        tryVerify(() => onScreen(w, "m190"), 5000, "the newest match is not shown");
        compare(w.state.search.highlight, "needle");
        // The match's row is tinted; a row beside it makes no tint.
        const tint = id => findChild(w.list.itemAtIndex(w.state.window.rowOf(id)), "rowTint").item;
        tryVerify(() => tint("m190") !== null && Math.abs(tint("m190").opacity - 0.06) < 0.001, 3000);
        compare(tint("m189"), null);

        keyClick(Qt.Key_Return); // the older match
        tryCompare(findChild(w.chat, "searchCounter"), "text", "2 of 3");
        tryVerify(() => onScreen(w, "m150"), 5000);

        keyClick(Qt.Key_Return); // not loaded yet: its page comes first
        tryVerify(() => requests(w, "/api/agents/a1/messages?since=5").length === 1, 5000);
        tryVerify(() => w.state.window.rowOf("m5") >= 0, 5000, "the match was not put in the window");
        tryVerify(() => onScreen(w, "m5"), 5000, "the older match is not shown");
        compare(findChild(w.chat, "searchCounter").text, "1 of 3");

        keyClick(Qt.Key_Return, Qt.ShiftModifier); // newer again
        tryCompare(findChild(w.chat, "searchCounter"), "text", "2 of 3");

        // Escape closes the search and hands the focus back to the message box.
        keyClick(Qt.Key_Escape);
        compare(w.ui.searching, "");
        tryVerify(() => findChild(w.chat, "composer").field.activeFocus, 2000);
        compare(w.state.search.highlight, "");
    }

    function test_twoKeystrokesWithinTheDebounceMakeOneRequest() {
        const w = open({ needles: [190] });
        w.state.search.open();
        typeQuery(w, "n");
        TestShell.advance(100);
        keyClick("e");
        TestShell.advance(199);
        verify(TestEnvironments.barrier(w.address));
        compare(requests(w, "/api/agents/a1/search").length, 0);
        TestShell.advance(1);
        tryVerify(() => requests(w, "/api/agents/a1/search").length === 1, 5000);
        compare(requests(w, "/api/agents/a1/search")[0].target, "/api/agents/a1/search?q=ne");
        // The counter shows only once the results belong to what is typed.
        tryVerify(() => w.state.search.matchCount >= 0, 5000);
        verify(TestEnvironments.barrier(w.address));
        compare(requests(w, "/api/agents/a1/search").length, 1);
    }

    function test_aFailedSearchLooksThroughTheLoadedMessages() {
        const w = open({ needles: [150, 190], searchFails: true });
        w.state.search.open();
        typeQuery(w, "NEEDLE");
        TestShell.advance(200);
        tryCompare(findChild(w.chat, "searchCounter"), "text", "2 of 2", 5000);
        compare(w.state.search.match, "m190");
    }

    function test_aConnectorAgentShowsItsSetup() {
        const w = open({ mcpUrl: "https://studio.example/mcp/abcdef", agent: 1 });
        const setup = findChild(w.chat, "externalSetup");
        tryVerify(() => setup && setup.visible);
        compare(findChild(setup, "address").text, "https://studio.example/mcp/abcdef");
        verify(findChild(setup, "setupIntro").formatter.plainText.startsWith("Notes connects from its own app."));
        verify(!findChild(w.chat, "emptyChat").visible);
        mouseClick(findChild(setup, "copyAddress"));
        compare(TestShell.clipboardText(), "https://studio.example/mcp/abcdef");
        compare(TestShell.clipboardFormat("x-kde-passwordManagerHint"), "secret");
    }

    function test_anEmptyChatOffersSuggestions() {
        const w = open({ count: 0, firstPage: 0 });
        const note = findChild(w.chat, "emptyChat");
        tryVerify(() => note.visible);
        compare(findChild(note, "emptyChatNote").text, "Chat with Ada.");
        mouseClick(findChild(note, "suggestion"));
        tryVerify(() => TestEnvironments.requests(w.address).some(r => r.method === "POST"
                                                                     && r.target === "/api/agents/a1/messages"), 5000);
        const post = TestEnvironments.requests(w.address).filter(r => r.method === "POST")[0];
        compare(JSON.parse(post.body).text, "Add a clock with today's date to the workspace");
        verify(!findChild(w.chat, "searchButton").visible);
    }

    // The indices of the marks the map draws as items of their own, in order.
    function raisedMarks(map) {
        const column = findChild(map, "mapColumn");
        const found = [];
        for (let i = 0; i < column.children.length; ++i) {
            if (column.children[i].objectName === "raisedMark")
                found.push(column.children[i]);
        }
        return found.sort((a, b) => a.mark - b.mark);
    }
    function raisedIndices(map) {
        return raisedMarks(map).map(item => item.mark).join(",");
    }

    // Only the current mark and the one under the pointer are items of their
    // own, standing in gaps of the picture of the others; the hovered one
    // springs out from the picture's width and goes back into it at rest.
    function test_theMapRaisesOnlyTheMarksThatStandOut() {
        TestShell.setReduceMotion(false);
        const w = open();
        const map = findChild(w.chat, "messageMap");
        const marks = findChild(map, "mapMarks");
        compare(marks.count, 100);
        tryVerify(() => raisedIndices(map) === "99", 5000, "the current mark is not raised");
        compare(marks.skipped.join(","), "99");

        mouseMove(findChild(map, "mapColumn"), 10, 40.5 * map.spacing);
        compare(map.hovering, 40);
        compare(raisedIndices(map), "40,99");
        compare(marks.skipped.slice().sort((a, b) => a - b).join(","), "40,99");
        const hovered = raisedMarks(map)[0];
        verify(hovered.children[0].width < 16, "the hovered mark did not spring out");
        tryVerify(() => hovered.children[0].width === 16, 3000);
        tryVerify(() => marks.markWidth === 8, 3000);

        mouseMove(findChild(map, "mapColumn"), 10, 41.5 * map.spacing);
        compare(raisedIndices(map), "40,41,99");
        tryVerify(() => raisedIndices(map) === "41,99", 3000, "the mark left behind did not go back");
        compare(marks.skipped.slice().sort((a, b) => a - b).join(","), "41,99");

        mouseMove(w.list, w.list.width / 2, 100);
        compare(map.hovering, -1);
        tryVerify(() => raisedIndices(map) === "99", 3000, "the hovered mark did not go back");
        tryVerify(() => marks.markWidth === 3, 3000);
        compare(marks.skipped.join(","), "99");
    }

    // The map reads as its current message to assistive tools, and the
    // arrow keys step through the user's messages.
    function test_theMapByKeyboard() {
        const w = open();
        const map = findChild(w.chat, "messageMap");
        tryVerify(() => atEnd(w.list), 5000);
        tryCompare(w.state.map, "currentMark", "m199");
        compare(map.value, w.state.map.marks[99].text);
        verify(map.Accessible.description.indexOf("arrow keys") >= 0);
        map.forceActiveFocus();
        verify(map.activeFocus);
        keyClick(Qt.Key_Up);
        tryVerify(() => onScreen(w, "m197"), 5000, "Up did not go to the message before");
        // The value follows the current mark, whichever it is now.
        compare(map.value, w.state.map.marks[w.state.map.markIndex(w.state.map.currentMark)].text);

        // From a mark in the middle, Down goes to the message after it.
        mouseClick(findChild(map, "mapColumn"), 10, 40.5 * map.spacing);
        tryVerify(() => w.state.map.currentMark === w.state.map.marks[40].id, 5000, "the click did not go to mark 40");
        tryVerify(() => !w.list.moving, 5000);
        map.forceActiveFocus();
        keyClick(Qt.Key_Down);
        const after = w.state.map.marks[41];
        tryVerify(() => w.state.map.currentMark === after.id, 5000, "Down did not go to the message after");
        // Once the rows around it are laid out, the message starts just under the list's top.
        tryVerify(() => !w.scroller.holding, 5000, "the jump did not settle");
        verify(Math.abs(messageTop(w, after.id) - 6) <= 1, "the message stands at " + messageTop(w, after.id));
        compare(map.value, after.text);
    }

    // Hovering a mark shows its card on a shadow: the time, the text, and the
    // agent's name in semibold before the start of the reply.
    function test_theMapCard() {
        const w = open();
        tryVerify(() => atEnd(w.list), 5000);
        const map = findChild(w.chat, "messageMap");
        const card = findChild(map, "mapCard");
        const shadow = findChild(map, "mapCardShadow");
        verify(!card.visible);
        verify(!shadow.visible);
        mouseMove(findChild(map, "mapColumn"), 10, 40.5 * map.spacing);
        compare(map.hovering, 40);
        verify(card.visible);
        verify(shadow.visible);
        compare(shadow.y, card.y + 4);
        compare(shadow.width, card.width);
        const mark = w.state.map.marks[40];
        compare(findChild(card, "mapCardText").text, mark.text);
        verify(mark.reply !== "");
        const agent = findChild(card, "mapCardAgent");
        compare(agent.text, w.state.agent.name);
        compare(agent.font.weight, Font.DemiBold);
        compare(findChild(card, "mapCardReplyText").text, ": " + mark.reply);
        verify(findChild(card, "mapCardReply").visible);
        mouseMove(w.list, w.list.width / 2, 100);
        verify(!card.visible);
        verify(!shadow.visible);
    }

    // What keeps the focus from Tab is seen and shows it: every stop of the
    // window is drawn, lies in sight (rows the list built beyond its edges
    // are passed over), and draws its focus ring, or is a text field. The
    // agent rows are stops of their own, and Return opens a row's chat.
    function test_tabReachesWhatIsSeenAndShowsIt() {
        const w = open({ count: 40, firstPage: 40 });
        tryVerify(() => w.scroller.buffered, 5000, "no rows built beyond the list's edges");
        // Read a little way up: the rows at the end stay built below the edge.
        w.list.contentY -= 300;
        waitForRendering(w.root);
        const win = w.root.Window.window;
        const problem = item => {
            for (let p = item; p && p !== w.root; p = p.parent) {
                if (!p.visible || p.opacity === 0)
                    return "not drawn";
                if (p !== item && p.clip) {
                    const at = item.mapToItem(p, 0, 0);
                    if (at.x < -1 || at.y < -1 || at.x + item.width > p.width + 1 || at.y + item.height > p.height + 1)
                        return "out of sight";
                }
            }
            if (item.cursorPosition !== undefined)
                return "";
            const ring = findChild(item, "focusRing");
            return ring && ring.visible ? "" : "no focus ring";
        };
        const describe = item => (item.Accessible.name || item.objectName || String(item)).toString();
        // The list has built rows beyond its edges, whose controls Tab must pass over.
        const unseen = item => {
            let count = item.activeFocusOnTab && problem(item) === "out of sight" ? 1 : 0;
            for (let i = 0; i < item.children.length; ++i)
                count += unseen(item.children[i]);
            return count;
        };
        verify(unseen(w.list.contentItem) > 0, "no control out of sight");
        const stops = [];
        let rowsReached = 0;
        let pictured = false;
        for (let i = 0; i < 100; ++i) {
            keyClick(Qt.Key_Tab);
            const item = win.activeFocusItem;
            verify(item, "Tab left the window");
            if (stops.indexOf(item) >= 0)
                break;
            stops.push(item);
            const found = problem(item);
            verify(found === "", describe(item) + ": " + found);
            if (describe(item) === "Quote this message" && !pictured) {
                pictured = true;
                grabImage(w.root).save(TestEnvironments.screenshotPath("focus-ring-message.png"));
            }
            if (item.objectName === "agentRow")
                ++rowsReached;
        }
        compare(rowsReached, 2);

        // The second row, from the keyboard.
        const second = findChild(w.view, "agentRows").itemAt(1);
        for (let i = 0; i < 100 && win.activeFocusItem !== second; ++i)
            keyClick(Qt.Key_Tab);
        verify(second.activeFocus, "Tab did not reach the second row");
        grabImage(w.root).save(TestEnvironments.screenshotPath("focus-ring-agent-row.png"));
        keyClick(Qt.Key_Return);
        tryCompare(w.store.chats, "selectedID", second.agentId);
    }

    // Not a check: a picture of a searched chat with its map, saved in the
    // build folder for a person to look at.
    function test_zz_picture() {
        TestShell.setReduceMotion(true);
        const w = open({ firstPage: 60, needles: [180, 190] });
        w.ui.layout.workspaceHidden = true;
        w.state.search.open();
        typeQuery(w, "needle");
        TestShell.advance(200);
        tryCompare(findChild(w.chat, "searchCounter"), "text", "2 of 2", 5000);
        mouseMove(findChild(w.chat, "messageMap"), 10, w.list.height / 2);
        TestWait.forFrame(w.root);
        grabImage(w.root).save(TestShell.pictureFolder + "/chat-search.png");
        verify(TestShell.fileExists(TestShell.pictureFolder + "/chat-search.png"));
    }
}
}
