import QtQuick
import Ostrel.Core
import Ostrel.Ui

// A host view of the window's Workspace web view. The first one makes the
// web view; every later one takes it over without a new load, and an older
// host view that is still around changes nothing.
Item {
    id: host
    objectName: "webCanvas"
    required property WorkspaceCanvas canvas
    required property url url
    required property int reloads
    property bool shown: true

    Component.onCompleted: {
        WorkspaceWebViews.webViewFor(host.canvas, host);
        host.canvas.attach(host);
        host.follow();
    }
    onUrlChanged: follow()
    onReloadsChanged: follow()
    onShownChanged: follow()

    function follow() {
        const view = host.canvas.webView;
        if (view === null || !host.canvas.isHolder(host))
            return;
        if (view.parent !== host)
            view.parent = host;
        view.visible = host.shown;
        host.canvas.update(host, host.url, host.reloads);
    }
}
