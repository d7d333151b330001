import QtQuick
import QtWebEngine
import Ostrel.Ui

// The web view of one look, never shown on screen: its own profile that keeps
// nothing, no windows, no dialogs, no devices. Every decision is the look
// page's (WorkspaceLookPage), which drives the view through its `page`; this
// file hands the engine's reports over and carries out what the page asks.
WebEngineView {
    id: view

    anchors.fill: parent
    backgroundColor: "transparent"
    settings.javascriptCanOpenWindows: false
    settings.playbackRequiresUserGesture: true
    settings.localContentCanAccessRemoteUrls: false
    profile: WebEngineProfile {
        offTheRecord: true
        httpCacheType: WebEngineProfile.NoCache
        persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
        onDownloadRequested: function (download) {
            download.cancel();
        }
    }

    LookWebPage {
        id: page
        onLoadWanted: url => view.url = url
        onStopWanted: view.stop()
        onScriptWanted: (script, world, token) => view.runJavaScript(script, world, result => page.scriptDone(token, result))
        onUserScriptWanted: (name, source, mainFrameOnly) => {
            const script = WebEngine.script();
            script.name = name;
            script.sourceCode = source;
            script.injectionPoint = WebEngineScript.DocumentCreation;
            script.worldId = WebEngineScript.MainWorld;
            script.runsOnSubFrames = !mainFrameOnly;
            view.userScripts.insert(script);
        }
    }

    onLoadingChanged: function (info) {
        page.loadingReported(info.status, info.errorDomain, info.errorCode, info.errorString);
    }
    onRenderProcessTerminated: function (status, exitCode) {
        page.renderProcessEnded();
    }
    onNavigationRequested: function (request) {
        if (!page.allowsNavigation(request.url, request.navigationType, request.isMainFrame))
            request.reject();
    }
    // No window is ever made: the request is left unanswered.
    onNewWindowRequested: function (request) {}
    onFeaturePermissionRequested: function (securityOrigin, feature) {
        view.grantFeaturePermission(securityOrigin, feature, false);
    }
    onJavaScriptDialogRequested: function (request) {
        request.accepted = true;
        // An alert is passed at once; confirm and prompt are declined.
        if (request.type === JavaScriptDialogRequest.DialogTypeAlert)
            request.dialogAccept();
        else
            request.dialogReject();
    }
    onFileDialogRequested: function (request) {
        request.accepted = true;
        request.dialogReject();
    }
    onColorDialogRequested: function (request) {
        request.accepted = true;
        request.dialogReject();
    }
    onAuthenticationDialogRequested: function (request) {
        request.accepted = true;
        request.dialogReject();
    }
}
