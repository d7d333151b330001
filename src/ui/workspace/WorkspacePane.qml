import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// The Workspace: the server's page through the window's canvas, the failure
// view over it when it did not load (or in its place when the web engine
// can't start in this process), and one side panel (version history or
// logs) beside it in the wide layout or sliding over it in the narrow one.
// A fixture launch shows a sentence and makes no web view.
Item {
    id: root
    objectName: "workspacePane"
    required property Themed theme
    required property AppUI ui
    required property WindowState windowState
    property OstrelStore store: null
    // Whether the pane is on screen now; the web view is hidden while not.
    property bool shown: true
    // Room left at the top for the window bar.
    property real topSpace: 0

    readonly property WorkspaceCanvas canvas: windowState.canvas
    // The store's Workspace address, and whether this launch may load it.
    property url pageUrl: store ? WorkspaceRules.pageUrl(store.server.workspace) : ""
    property bool pageAllowed: WorkspaceRules.pageAllowed(pageUrl)
    readonly property bool hasPage: !WorkspaceRules.fixtureLaunch && pageAllowed && pageUrl.toString() !== ""
    readonly property bool hasPanel: ui.layout.panel !== WindowLayout.Panel.None
    readonly property bool panelBeside: ui.layout.wide && hasPanel

    PaneBackground {
        id: paneBackground
        anchors.fill: parent
        theme: root.theme
        store: root.store
        pane: PaneStyle.Workspace
    }

    Item {
        id: pageArea
        objectName: "workspacePageArea"
        width: root.width - (root.panelBeside ? WorkspaceRules.widePanelWidth : 0)
        height: root.height

        PlainText {
            objectName: "workspaceFixtureText"
            visible: WorkspaceRules.fixtureLaunch
            anchors.centerIn: parent
            // Centred lines in the full width look as in a box of their own
            // width, and a wrapping text's width cannot follow its own size.
            width: parent.width - 48
            text: WorkspaceRules.fixtureText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: TextStyle.body
            color: root.theme.palette.muted
        }

        // Without the web engine the failure view says why, and no web view
        // is made: making one starts the engine.
        Loader {
            id: page
            active: root.hasPage && !root.canvas.webEngineRefused
            x: 0
            y: root.topSpace
            width: pageArea.width
            height: pageArea.height - root.topSpace
            sourceComponent: WebCanvas {
                canvas: root.canvas
                url: root.pageUrl
                reloads: root.windowState.reloads
                shown: root.shown
            }
        }

        // The pane's own background under the window bar, fading out
        // towards the page: its picture lines up with the pane's, and its
        // tint and effects are the pane's. The software renderer draws no
        // masks, and there it is drawn whole.
        Item {
            id: topStrip
            objectName: "workspaceTopStrip"
            readonly property bool masked: GraphicsInfo.api !== GraphicsInfo.Software
            visible: root.hasPage && root.topSpace > 0
            width: pageArea.width
            height: root.topSpace

            PaneBackground {
                id: stripBackground
                anchors.fill: parent
                visible: !topStrip.masked
                theme: root.theme
                store: root.store
                pane: PaneStyle.Workspace
                windowFrame: Qt.rect(paneBackground.origin.x, paneBackground.origin.y, paneBackground.width,
                                     paneBackground.height)
            }
            // Drawn through the effects' module, loaded only where masks are
            // drawn.
            Loader {
                anchors.fill: parent
                active: topStrip.masked
                Component.onCompleted: setSource("FadingStrip.qml", {
                    background: stripBackground
                })
            }
        }

        // Pressing and dragging the strip moves the window, as its title bar would.
        MouseArea {
            objectName: "workspaceDragArea"
            visible: root.hasPage && root.topSpace > 0
            width: pageArea.width
            height: root.topSpace
            acceptedButtons: Qt.LeftButton
            Accessible.ignored: true
            onPressed: {
                const window = root.Window.window;
                if (window)
                    window.startSystemMove();
            }
        }

        Rectangle {
            objectName: "workspaceFailure"
            visible: root.hasPage && root.canvas.loader.failed
            anchors.fill: parent
            color: root.theme.palette.bg

            Column {
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 10

                PlainText {
                    width: parent.width
                    text: WorkspaceRules.failureTitle
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: TextStyle.headline
                    font.weight: Font.DemiBold
                    color: root.theme.palette.ink
                    Accessible.role: Accessible.Heading
                }
                PlainText {
                    objectName: "workspaceFailureMessage"
                    width: parent.width
                    text: root.canvas.loader.failureMessage
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: TextStyle.footnote
                    color: root.theme.palette.muted
                }
                ChipButton {
                    objectName: "workspaceTryAgain"
                    // Nothing a new load could change.
                    visible: !root.canvas.webEngineRefused
                    anchors.horizontalCenter: parent.horizontalCenter
                    theme: root.theme
                    text: WorkspaceRules.tryAgainText
                    onClicked: root.ui.requestReload()
                }
            }
        }
    }

    // Beside the page in the wide layout.
    Loader {
        active: root.panelBeside
        x: pageArea.width
        width: WorkspaceRules.widePanelWidth
        height: root.height
        Component.onCompleted: setSource("PanelView.qml", {
            theme: root.theme,
            ui: root.ui,
            store: Qt.binding(() => root.store),
            topSpace: Qt.binding(() => root.topSpace)
        })

        Rectangle {
            z: 1
            visible: parent.item !== null
            width: 1
            height: parent.height
            color: root.theme.palette.line
        }
    }

    // Over the page in the narrow layout, sliding in from the trailing edge
    // and back out to it when it closes, on a shadow cast towards the page.
    CardShadow {
        objectName: "workspaceOverPanelShadow"
        card: overPanel
        visible: overPanel.item !== null
        blur: 20
        offsetX: -6
        offsetY: 0
        strength: 0.3
        cornerRadius: 0
        // Fine steps over the wide blur.
        rings: 10
    }
    Loader {
        id: overPanel
        objectName: "workspaceOverPanel"
        readonly property bool wanted: !root.ui.layout.wide && root.hasPanel
        // The panel last shown, kept while it slides out.
        property int panel: WindowLayout.Panel.None
        readonly property real panelWidth: WorkspaceRules.narrowPanelWidth(root.ui.layout.width, root.width)
        active: wanted || slideOut.running
        width: panelWidth
        height: root.height
        x: root.width - panelWidth
        onLoaded: slideIn.restart()
        onWantedChanged: {
            if (wanted) {
                slideOut.stop();
                overPanel.panel = root.ui.layout.panel;
                if (overPanel.item)
                    slideIn.restart();
            } else if (overPanel.item && !root.ui.layout.wide) {
                slideIn.stop();
                slideOut.restart();
            }
        }
        Connections {
            target: root.ui.layout
            function onPanelChanged() {
                if (root.ui.layout.panel !== WindowLayout.Panel.None)
                    overPanel.panel = root.ui.layout.panel;
            }
        }
        Component.onCompleted: {
            panel = root.ui.layout.panel;
            setSource("PanelView.qml", {
                theme: root.theme,
                ui: root.ui,
                store: Qt.binding(() => root.store),
                shownPanel: Qt.binding(() => overPanel.panel),
                "layer.enabled": true
            });
        }
        NumberAnimation {
            id: slideIn
            target: overPanel
            property: "x"
            from: root.width
            to: root.width - overPanel.panelWidth
            duration: 260
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.32, 0.72, 0, 1, 1, 1]
        }
        NumberAnimation {
            id: slideOut
            target: overPanel
            property: "x"
            to: root.width
            duration: 260
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.32, 0.72, 0, 1, 1, 1]
        }
    }

    Sheet {
        id: dialog
        objectName: "workspaceDialog"
        theme: root.theme
        width: Math.min(420, root.width - 40)
        closePolicy: Popup.CloseOnEscape
        onClosed: root.canvas.answer(false)

        Column {
            width: parent.width
            spacing: 16
            PlainText {
                width: parent.width
                text: root.canvas.askMessage
                wrapMode: Text.Wrap
                font.pixelSize: TextStyle.body
                color: root.theme.palette.ink
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                PlainButton {
                    visible: root.canvas.askCancellable
                    theme: root.theme
                    text: "Cancel"
                    onClicked: root.canvas.answer(false)
                }
                PrimaryButton {
                    theme: root.theme
                    text: "OK"
                    onClicked: root.canvas.answer(true)
                }
            }
        }
    }
    Connections {
        target: root.canvas
        function onAskingChanged() {
            if (root.canvas.asking)
                dialog.open();
            else
                dialog.close();
        }
    }

    // A page that failed while the server was away loads again as soon as
    // the connection is back.
    property int lastStatus: -1
    Component.onCompleted: lastStatus = store ? store.status : -1
    onStoreChanged: lastStatus = store ? store.status : -1
    Connections {
        target: root.store
        function onStatusChanged() {
            const now = root.store.status;
            root.canvas.statusChanged(root.lastStatus, now);
            root.lastStatus = now;
        }
    }
}
