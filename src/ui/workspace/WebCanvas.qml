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

    // Until it has made the web view a frame after it was made itself.
    property bool waiting: false

    Component.onCompleted: {
        host.canvas.attach(host);
        const window = host.Window.window;
        if (host.canvas.webView === null && window !== null) {
            // Making the first web view starts the web engine, which takes a
            // while: what else the window shows is drawn first.
            host.waiting = true;
            window.update();
        } else {
            host.makeWebView();
        }
    }
    Connections {
        target: host.Window.window
        enabled: host.waiting && !afterFrame.running
        function onAfterAnimating() {
            afterFrame.start();
        }
    }
    // Runs once the frame is out.
    Timer {
        id: afterFrame
        interval: 0
        onTriggered: host.makeWebView()
    }
    onUrlChanged: follow()
    onReloadsChanged: follow()
    onShownChanged: follow()

    function makeWebView() {
        WorkspaceWebViews.webViewFor(host.canvas, host);
        host.waiting = false;
        host.follow();
    }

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
