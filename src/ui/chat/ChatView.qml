import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Ostrel.Core
import Ostrel.Ui

// The chat of one agent: the list of its messages over the newest window of
// its thread, following the end while replies stream in, with the search
// bar above it while this chat is searched, the map of the user's messages
// at its leading edge, the search and go-to-newest buttons, the drop target
// for files and the message box docked below.
//
// Every decision is ChatViewState's; this view lays out, and its
// ChatScroller scrolls the list when asked and reports where it stands. The
// pane is made afresh for every agent (the chat pane keys it by the agent's id).
Item {
    id: view
    objectName: "chatView"
    required property Themed theme
    required property AppUI ui
    required property OstrelStore store
    required property string agentId
    // Room left at the top for the window bar.
    property real topSpace: 0
    // Where links clicked in messages go; the chat's own unless the window gives one.
    property LinkRouter router: ownRouter
    // The file context of the environment on screen: paths in replies that
    // exist here (or, through the server, in its Workspace) become links.
    property bool serverOnThisComputer: false
    property string workspaceFolder: ""
    property string environmentName: ""
    readonly property alias fileLinks: fileLinks
    property bool dropping: false
    readonly property alias chat: chatState
    readonly property alias list: list
    readonly property bool mapShown: chatState.map.count >= 2
    readonly property bool composerShown: !(chatState.search.searchingHere && !ui.layout.wide)
    // How much of the view's bottom the message box takes.
    readonly property real composerHeight: composerShown ? composer.implicitHeight : 0
    // The chat pane's text size, for the messages and the message box.
    readonly property PaneFont paneFont: PaneFont {
        scale: view.store ? view.store.server.settings.fontSizes.chat / 100 : 1
    }

    Accessible.role: Accessible.Pane
    Accessible.name: chatState.agent.name

    ChatViewState {
        id: chatState
        services: Services
        store: view.store
        ui: view.ui
        agentId: view.agentId
    }

    HoverHandler {
        id: hover
    }
    LinkRouter {
        id: ownRouter
    }
    // Answers the rows' questions about paths and takes clicks on file and
    // picture links; its menu opens at the pointer.
    FileLinkHost {
        id: fileLinks
        services: Services
        router: view.router
        store: view.store
        ui: view.ui
        serverOnThisComputer: view.serverOnThisComputer
        workspaceFolder: view.workspaceFolder
        environmentName: view.environmentName
    }
    FileLinkMenu {
        theme: view.theme
        host: fileLinks
    }
    // Scrolls the list as the state asks, frame by frame, and tells the
    // state where the list stands and which rows are on screen.
    ChatScroller {
        id: scroller
        objectName: "chatScroller"
        list: list
        state: chatState
    }

    // ---- the search bar ---------------------------------------------------------------------

    Loader {
        id: searchBar
        y: view.topSpace
        z: 2
        width: view.width
        height: item ? item.implicitHeight : 0
        active: chatState.search.searchingHere
        sourceComponent: ChatSearchBar {
            theme: view.theme
            search: chatState.search
            ui: view.ui
        }
    }

    // ---- the list ---------------------------------------------------------------------------

    // Tab passes over the controls of rows outside the list's visible part,
    // which are built ahead of scrolling and would take the focus unseen; it
    // goes on in the direction it came, once the key's own focus change is
    // done.
    property Item focusBefore: null
    Connections {
        target: view.Window
        function onActiveFocusItemChanged() {
            const item = view.Window.activeFocusItem;
            const before = view.focusBefore;
            view.focusBefore = item;
            if (item && item.visualFocus === true && view.inList(item) && !view.seen(item))
                Qt.callLater(view.passOver, item, before);
        }
    }
    function inList(item) {
        for (let p = item; p; p = p.parent) {
            if (p === list.contentItem)
                return true;
        }
        return false;
    }
    function seen(item) {
        const top = item.mapToItem(list, 0, 0).y;
        return top >= 0 && top + item.height <= list.height;
    }
    function passOver(item, before) {
        if (!item || !item.activeFocus)
            return;
        const forward = before === null || before.nextItemInFocusChain(true) === item;
        let next = item;
        for (let i = 0; i < 1000 && next; ++i) {
            next = next.nextItemInFocusChain(forward);
            if (next === item || !inList(next) || seen(next))
                break;
        }
        if (next && next !== item)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
    }

    ListView {
        id: list
        objectName: "chatList"
        y: searchBar.y + searchBar.height
        width: view.width
        // The list takes its height with its first scroll to the end, and
        // builds rows beyond its edges from the frame after: made whole, it
        // would first build the rows at the top of the window, which that
        // scroll throws away unseen.
        height: scroller.placed ? Math.max(0, composer.y - y) : 0
        clip: true
        model: chatState.window
        // No current row: a list view always makes its current row (and a
        // highlight item beside it) and keeps it drawn on every frame, however
        // far the list is scrolled away from it.
        currentIndex: -1
        spacing: 18
        cacheBuffer: scroller.buffered ? 800 : 0
        boundsBehavior: Flickable.StopAtBounds
        // A short chat sits next to the message box. Set once the frame's
        // rows are made: the margin moves rows in and out of view, which
        // changes the content height it is worked out from.
        Binding on topMargin {
            value: Math.max(0, list.height - list.contentHeight)
            delayed: true
        }
        Accessible.role: Accessible.List
        Accessible.name: "Messages"
        ScrollBar.vertical: ScrollBar {}

        header: Column {
            id: header
            width: list.width
            topPadding: 14
            bottomPadding: setup.visible || note.visible || loading.visible ? 18 : 0
            spacing: 18
            Item {
                id: setup
                visible: chatState.setupShown
                width: parent.width
                height: visible ? setupBox.implicitHeight : 0
                ExternalSetup {
                    id: setupBox
                    readonly property real frame: Math.min(780, parent.width)
                    x: (parent.width - frame) / 2 + (view.mapShown ? 40 : 16)
                    width: frame - (view.mapShown ? 40 : 16) - 16
                    theme: view.theme
                    agent: chatState.agent
                    texts: chatState.setupTexts
                    address: chatState.setupAddress
                }
            }
            Column {
                id: note
                objectName: "emptyChat"
                readonly property real frame: Math.min(780, parent.width)
                visible: chatState.emptyNoteShown
                x: (parent.width - frame) / 2 + 16
                width: frame - 32
                topPadding: 8
                bottomPadding: 24
                spacing: 10
                PlainText {
                    objectName: "emptyChatNote"
                    width: parent.width
                    text: chatState.emptyNote
                    wrapMode: Text.Wrap
                    font.pixelSize: TextStyle.body
                    color: view.theme.palette.muted
                }
                Repeater {
                    model: chatState.suggestions
                    delegate: AbstractButton {
                        id: suggestion
                        Accessible.onPressAction: {
                            if (enabled)
                                clicked();
                        }
                        required property string modelData
                        objectName: "suggestion"
                        width: note.width
                        text: modelData
                        padding: 0
                        hoverEnabled: true
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData
                        onClicked: chatState.sendSuggestion(modelData)
                        FocusRing {
                            theme: view.theme
                            shown: parent.visualFocus
                            controlRadius: 10
                        }
                        contentItem: Text {
                            leftPadding: 12
                            rightPadding: 12
                            topPadding: 9
                            bottomPadding: 9
                            text: suggestion.modelData
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: TextStyle.body
                            color: view.theme.palette.ink
                        }
                        background: Rectangle {
                            radius: 10
                            color: suggestion.hovered ? view.theme.palette.hover : view.theme.palette.surface
                            border.width: 1
                            border.color: view.theme.palette.line
                        }
                    }
                }
            }
            Item {
                id: loading
                visible: !chatState.loaded
                width: parent.width
                height: visible ? 60 : 0
                Spinner {
                    objectName: "chatLoading"
                    y: 40
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: 16
                    color: view.theme.palette.muted
                    track: view.theme.palette.lineSoft
                    Accessible.role: Accessible.Indicator
                    Accessible.name: "Loading messages"
                }
            }
        }

        delegate: ChatRow {
            theme: view.theme
            chat: chatState
            router: view.router
            paneFont: view.paneFont
            leading: view.mapShown ? 40 : 16
            // Text stays clear of the search button.
            trailingRoom: searchButton.width + 2 * searchButton.anchors.rightMargin
        }
    }

    // The list fades out over the last 24 pixels above the message box.
    Rectangle {
        anchors.bottom: list.bottom
        width: list.width
        height: 24
        Accessible.ignored: true
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(view.theme.palette.bg.r, view.theme.palette.bg.g,
                                                       view.theme.palette.bg.b, 0.6) }
        }
    }

    MessageMap {
        visible: view.mapShown
        y: list.y
        height: list.height
        z: 1
        theme: view.theme
        chat: chatState
    }

    RoundButton {
        id: searchButton
        objectName: "searchButton"
        visible: !chatState.search.searchingHere && chatState.messageCount > 0
        opacity: hover.hovered ? 0.6 : 0
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: list.y + 8
        z: 1
        theme: view.theme
        systemImage: "magnifyingglass"
        label: "Search this chat"
        onClicked: chatState.search.open()
    }

    // Under the go-to-newest button the list's text fades out, so the
    // button never sits on words.
    Rectangle {
        objectName: "newestBackdrop"
        anchors.bottom: list.bottom
        width: list.width
        height: newest.height + 20
        z: 1
        opacity: newest.opacity
        visible: newest.visible
        Accessible.ignored: true
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 0.45; color: view.theme.palette.bg }
            GradientStop { position: 1; color: view.theme.palette.bg }
        }
    }

    RoundButton {
        id: newest
        objectName: "goToNewest"
        readonly property bool shown: !chatState.pinned && chatState.messageCount > 0
        visible: opacity > 0
        enabled: shown
        opacity: shown ? 1 : 0
        scale: shown ? 1 : 0.85
        anchors.horizontalCenter: parent.horizontalCenter
        y: list.y + list.height - height - 10
        z: 1
        theme: view.theme
        systemImage: "arrow.down"
        label: "Go to the newest message"
        onClicked: chatState.goToNewest()
        Behavior on opacity {
            enabled: !view.theme.reduceMotion
            NumberAnimation { duration: 200; easing.type: Easing.OutQuad }
        }
        Behavior on scale {
            enabled: !view.theme.reduceMotion
            NumberAnimation { duration: 200; easing.type: Easing.OutBack }
        }
    }

    // ---- the message box ----------------------------------------------------------------------

    // Sending goes back to following the end, so the message just sent and
    // the reply to it stay in sight.
    Composer {
        id: composer
        y: view.composerShown ? view.height - implicitHeight : view.height
        width: view.width
        visible: view.composerShown
        theme: view.theme
        store: view.store
        agentId: view.agentId
        ui: view.ui
        paneFont: view.paneFont
        onSending: chatState.followAfterSend()
    }

    // ---- dropped files ----------------------------------------------------------------------

    DropArea {
        anchors.fill: parent
        onEntered: drag => view.dropping = drag.hasUrls
        onExited: view.dropping = false
        onDropped: drop => {
            view.dropping = false;
            chatState.acceptDrop(drop.urls);
            drop.accept();
        }
    }
    Rectangle {
        objectName: "dropOverlay"
        visible: view.dropping
        anchors.fill: parent
        z: 3
        color: Qt.rgba(view.theme.palette.panel.r, view.theme.palette.panel.g, view.theme.palette.panel.b, 0.92)
        Accessible.role: Accessible.StaticText
        Accessible.name: "Drop files to attach them"
        // A dashed frame inset 8 pixels, drawn inside its edge.
        Shape {
            id: dropFrame
            anchors.fill: parent
            anchors.margins: 9
            ShapePath {
                id: dashes
                readonly property real w: dropFrame.width
                readonly property real h: dropFrame.height
                strokeColor: view.theme.palette.accent
                strokeWidth: 2
                strokeStyle: ShapePath.DashLine
                dashPattern: [3, 3]
                fillColor: "transparent"
                PathSvg {
                    readonly property real r: 11
                    path: "M %1 0 H %2 A %3 %3 0 0 1 %4 %3 V %5 A %3 %3 0 0 1 %2 %6 H %1 A %3 %3 0 0 1 0 %5 V %3 A %3 %3 0 0 1 %1 0 Z"
                          .arg(r).arg(dashes.w - r).arg(r).arg(dashes.w).arg(dashes.h - r).arg(dashes.h)
                }
            }
        }
        Row {
            anchors.centerIn: parent
            spacing: 6
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "paperclip"
                size: TextStyle.headline
                color: view.theme.palette.ink
            }
            Text {
                text: "Drop files to attach them"
                textFormat: Text.PlainText
                font.pixelSize: TextStyle.headline
                font.weight: Font.DemiBold
                color: view.theme.palette.ink
            }
        }
    }
}
