import QtQuick
import QtWebEngine
import QtWebChannel
import Ostrel.Core

// The one Workspace web view of a window, made once by WorkspaceWebViews and
// kept by its canvas, which moves it into each new host view. Every decision
// is the canvas's: this file only hands the engine's reports over and carries
// out the answers.
WebEngineView {
    id: view
    objectName: "workspaceWebView"
    required property WorkspaceCanvas canvas
    readonly property bool inWindow: Window.window !== null
    // The page's open alert or confirm.
    property var dialog: null

    anchors.fill: parent
    backgroundColor: "transparent"
    settings.javascriptCanOpenWindows: false
    webChannel: channel
    webChannelWorld: canvas.bridge.world

    WebChannel {
        id: channel
    }

    Component.onCompleted: {
        channel.registerObject(canvas.bridge.channelName, canvas.bridge);
        const page = WebEngine.script();
        page.name = "ostrel-bridge-page";
        page.sourceCode = canvas.bridge.pageScript;
        page.injectionPoint = WebEngineScript.DocumentCreation;
        page.worldId = WebEngineScript.MainWorld;
        page.runsOnSubFrames = true;
        userScripts.insert(page);
        const isolated = WebEngine.script();
        isolated.name = "ostrel-bridge-channel";
        isolated.sourceCode = canvas.bridge.isolatedScript;
        isolated.injectionPoint = WebEngineScript.DocumentCreation;
        isolated.worldId = canvas.bridge.world;
        isolated.runsOnSubFrames = true;
        userScripts.insert(isolated);
        canvas.setInWindow(inWindow);
    }
    onInWindowChanged: canvas.setInWindow(inWindow)

    // Where the view lies in its window, for looks drawn like it.
    function placeFacts() {
        const win = view.Window.window;
        const origin = view.mapToItem(null, 0, 0);
        return {
            width: view.width,
            height: view.height,
            x: origin.x,
            y: origin.y,
            windowWidth: win ? win.width : 0,
            windowHeight: win ? win.height : 0
        };
    }
    // Runs the canvas's reader of the kept storage; the answer goes back under `token`.
    function readKept(script, token) {
        view.runJavaScript(script, canvas.bridge.world, function (result) {
            view.canvas.keptRead(token, result);
        });
    }

    onNavigationRequested: function (request) {
        if (!view.canvas.allowsNavigation(request.url, request.navigationType, request.isMainFrame))
            request.reject();
    }
    // No window is ever made: the request is left unanswered.
    onNewWindowRequested: function (request) {
        view.canvas.newWindowRequested(request.requestedUrl, request.userInitiated);
    }
    onFeaturePermissionRequested: function (securityOrigin, feature) {
        view.grantFeaturePermission(securityOrigin, feature, view.canvas.grantsFeature(feature));
    }
    onLoadingChanged: function (info) {
        view.canvas.loadingChanged(info.status, info.errorDomain, info.errorCode, info.errorString);
    }
    onLoadProgressChanged: canvas.progressChanged(loadProgress)
    onUrlChanged: canvas.urlChanged()
    onRenderProcessTerminated: function (status, exitCode) {
        view.canvas.renderProcessEnded();
    }

    onJavaScriptDialogRequested: function (request) {
        request.accepted = true;
        switch (request.type) {
        case JavaScriptDialogRequest.DialogTypeAlert:
        case JavaScriptDialogRequest.DialogTypeConfirm:
            if (view.dialog !== null) {
                request.dialogReject();
                return;
            }
            view.dialog = request;
            view.canvas.ask(request.message, request.type === JavaScriptDialogRequest.DialogTypeConfirm, view.inWindow);
            return;
        case JavaScriptDialogRequest.DialogTypeBeforeUnload:
            // Leaving the page is never held up.
            request.dialogAccept();
            return;
        default:
            // prompt() answers null, as if no one could be asked.
            request.dialogReject();
        }
    }
    Connections {
        target: view.canvas
        function onAnswered(ok) {
            const request = view.dialog;
            view.dialog = null;
            if (request === null)
                return;
            if (ok)
                request.dialogAccept();
            else
                request.dialogReject();
        }
    }
}
