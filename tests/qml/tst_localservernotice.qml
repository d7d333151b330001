import QtQuick
import QtTest
import Ostrel.Core
import Ostrel.Ui
import Ostrel.TestSupport

// The local server notice over a fake manager, through each of its states.
Item {
    id: scene
    width: 560
    height: 760

    Themed {
        id: sceneTheme
        systemAppearance: null
    }

ViewTestCase {
    id: testCase
    name: "LocalServerNotice"
    when: windowShown

    Component {
        id: stateComponent
        ScreenState {}
    }
    Component {
        id: noticeComponent
        LocalServerNoticeView {
            width: 440
            x: 60
            y: 40
            theme: sceneTheme
            watching: false
        }
    }

    function make(fields, connectError) {
        const server = TestEnvironments.makeLocalServer();
        TestEnvironments.setLocalServer(server, fields);
        const state = createTemporaryObject(stateComponent, testCase, { connectError: connectError || "" });
        const view = createTemporaryObject(noticeComponent, scene, { screenState: state, server: server });
        verify(view);
        return view;
    }

    function shown(view, name) {
        const item = findChild(view, name);
        verify(item, name);
        return item.visible;
    }

    function test_states_data() {
        return [
            { tag: "starting", fields: { state: "on", phase: "starting" },
              main: "Starting Ostrel on this computer…", visible: [], hidden: ["startServerButton", "didNotStartNotice"] },
            { tag: "answers but cannot read", fields: { state: "on" }, answering: true, log: "listening on 8800",
              error: "Could not reach Ostrel at http://127.0.0.1:8800.",
              main: "Ostrel on this computer answers, but this window cannot read it.",
              visible: ["connectErrorNotice", "logCaption", "logBox", "wholeLogButton"], hidden: ["restartText"] },
            { tag: "needs a restart", fields: { state: "on", needsRestart: true },
              main: "Starting Ostrel on this computer…", visible: ["restartText"], hidden: ["connectErrorNotice"] },
            { tag: "did not start", fields: { state: "on", stuck: true }, log: "error: port in use",
              main: "Ostrel’s server did not start. Its log may say why.",
              visible: ["didNotStartNotice", "logBox", "serverLogPrimaryButton"], hidden: ["noticeMainText", "wholeLogButton"] },
            { tag: "waits for approval: reads as off", fields: { state: "needsApproval" },
              main: "Ostrel’s server is not running on this computer.",
              visible: ["startServerButton"], hidden: ["serverLogButton"], canStart: true },
            { tag: "missing", fields: { state: "missing" },
              main: "Ostrel is not running on this computer, and this copy of the app has no server inside it. Start one with “bun run app” in the Ostrel folder and this window connects by itself.",
              visible: [], hidden: ["startServerButton", "serverLogButton"] },
            { tag: "off", fields: { state: "off" }, main: "Ostrel’s server is not running on this computer.",
              visible: ["startServerButton"], hidden: ["serverLogButton"], canStart: true },
            { tag: "stopping", fields: { state: "off", phase: "stopping" }, main: "Ostrel’s server is stopping…",
              visible: ["startServerButton"], hidden: ["serverLogButton"], canStart: false },
            { tag: "old server, force stop", fields: { state: "off", stillStopping: true, canForceStop: true,
                                                       problem: "The system could not end Ostrel’s old server. Restarting the computer will." },
              main: "Ostrel’s old server has not ended in over a minute. Force Stop ends it, so the server can be turned on again.",
              visible: ["serverLogButton", "forceStopButton", "startServerButton", "bottomNotice"], canStart: false },
        ];
    }

    function test_states(data) {
        const view = make(data.fields, data.error);
        if (data.answering)
            view.notice.answering = true;
        if (data.log)
            view.notice.setLogText(data.log);
        const main = data.fields.stuck ? findChild(view, "didNotStartNotice") : findChild(view, "noticeMainText");
        compare(main.text, data.main);
        verify(main.visible);
        for (const name of data.visible)
            verify(shown(view, name), name + " shows");
        for (const name of (data.hidden || []))
            verify(!shown(view, name), name + " is hidden");
        if (data.canStart !== undefined)
            compare(findChild(view, "startServerButton").enabled, data.canStart);
        if (data.log)
            compare(findChild(view, "logBox").text, data.log);
        if (data.fields.problem)
            compare(findChild(view, "bottomNotice").text, data.fields.problem);
        if (data.tag === "did not start" || data.tag === "old server, force stop") {
            TestWait.forFrame(view);
            const path = TestEnvironments.screenshotPath("local-server-notice-" + data.tag.replace(/[ ,]+/g, "-") + ".png");
            grabImage(scene).save(path);
        }
    }
}
}
