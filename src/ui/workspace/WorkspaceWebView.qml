import QtQuick
import QtWebEngine
import QtWebChannel
import Ostrel.Ui
import Ostrel.Core

// The one Workspace web view of a window, made once by WorkspaceWebViews and
// kept by its canvas, which moves it into each new host view. Every decision
// is the canvas's: this file only hands the engine's reports to its page
// (WorkspaceWebPage) and carries out what the page asks.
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

    WorkspaceWebPage {
        id: page
        item: view
        canvas: view.canvas
        url: view.url
        loading: view.loading
        onLoadWanted: url => view.url = url
        onReloadWanted: bypassCache => bypassCache ? view.reloadAndBypassCache() : view.reload()
        onStopWanted: view.stop()
        onScriptWanted: (script, world, token) => view.runJavaScript(script, world, result => page.scriptDone(token, result))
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

    onNavigationRequested: function (request) {
        if (!page.allowsNavigation(request.url, request.navigationType, request.isMainFrame))
            request.reject();
    }
    // No window is ever made: the request is left unanswered.
    onNewWindowRequested: function (request) {
        page.newWindowRequested(request.requestedUrl, request.userInitiated);
    }
    onFeaturePermissionRequested: function (securityOrigin, feature) {
        view.grantFeaturePermission(securityOrigin, feature, view.canvas.grantsFeature(feature));
    }
    onLoadingChanged: function (info) {
        page.loadingReported(info.status, info.errorDomain, info.errorCode, info.errorString);
    }
    onLoadProgressChanged: page.progressChanged(loadProgress)
    onRenderProcessTerminated: function (status, exitCode) {
        page.renderProcessEnded();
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
