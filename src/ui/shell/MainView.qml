import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The window's content for a connected server: the wide layout above 900
// points and the narrow one up to it, mirrored into the window's AppUI, with
// the overlays above them (the command palette, the picture viewer, the
// connection banner and the banner of the server on this computer) and the
// confirmation before a chat is cleared.
Item {
    id: view
    objectName: "mainView"
    required property Themed theme
    required property AppUI ui
    // The window's canvas and reload count, for the Workspace pane.
    required property WindowState windowState
    required property ScreenState screenState
    readonly property OstrelStore store: screenState ? screenState.store : null
    // A desktop window has no side insets: its full width is its width.
    readonly property real fullWidth: width
    readonly property bool wide: LayoutRules.isWide(fullWidth)
    readonly property bool offline: store !== null && screenState.showsReconnecting(store.status)
    // The banners stand above the message box, never on it.
    readonly property real composerHeight: layout.item ? layout.item.composerHeight : 0

    Binding {
        target: view.ui.layout
        property: "wide"
        value: view.wide
    }
    Binding {
        target: view.ui.layout
        property: "width"
        value: view.fullWidth
    }
    Binding {
        target: view.ui.layout
        property: "bottomInset"
        value: 0
    }
    // Ctrl+Shift presses made outside the Workspace's web view go to its page.
    WorkspaceKeyForwarder {
        store: view.store
        ui: view.ui
    }

    // Each layout is made from its own file when the window's width first
    // asks for it, so the narrow window never loads the wide one's panes.
    Loader {
        id: layout
        objectName: "layoutLoader"
        anchors.fill: parent
        readonly property string file: view.wide ? "WideLayout.qml" : "NarrowLayout.qml"
        onFileChanged: load()
        Component.onCompleted: load()

        function load() {
            setSource(file, {
                theme: view.theme,
                ui: view.ui,
                windowState: view.windowState,
                store: Qt.binding(() => view.store),
                screenState: Qt.binding(() => view.screenState)
            });
        }
    }

    // The command palette, the environment switcher and the picture viewer,
    // each made from its file while it shows.
    Loader {
        objectName: "paletteSlot"
        anchors.fill: parent
        active: view.ui.sheets.paletteOpen && view.store !== null
        Component.onCompleted: setSource("../commands/CommandPalette.qml", {
            theme: view.theme,
            ui: view.ui,
            store: Qt.binding(() => view.store),
            environments: Qt.binding(() => view.screenState ? view.screenState.source : null)
        })
    }
    Loader {
        objectName: "switcherSlot"
        anchors.fill: parent
        active: view.ui.sheets.environmentSwitcherOpen && view.store !== null && view.screenState.source !== null
                && view.screenState.source.count > 0
        Component.onCompleted: setSource("../commands/CommandPalette.qml", {
            theme: view.theme,
            ui: view.ui,
            store: Qt.binding(() => view.store),
            environments: Qt.binding(() => view.screenState ? view.screenState.source : null),
            switcher: true
        })
    }
    Loader {
        objectName: "pictureViewerSlot"
        anchors.fill: parent
        active: view.ui.sheets.galleryOpen
        Component.onCompleted: setSource("../files/PictureViewerOverlay.qml", {
            theme: view.theme,
            ui: view.ui,
            store: Qt.binding(() => view.store)
        })
    }

    // The connection banner.
    Rectangle {
        id: banner
        objectName: "connectionBanner"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 18 + view.composerHeight
        width: bannerText.implicitWidth + 28
        height: bannerText.implicitHeight + 16
        radius: height / 2
        color: view.theme.palette.ink
        opacity: view.offline ? 1 : 0
        visible: opacity > 0
        Accessible.role: Accessible.AlertMessage
        Accessible.name: bannerText.text
        Behavior on opacity {
            enabled: !view.theme.reduceMotion
            NumberAnimation {
                duration: 200
            }
        }

        Text {
            id: bannerText
            anchors.centerIn: parent
            text: LayoutRules.reconnectingText
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: view.theme.palette.bg
        }
    }
    // The banner of the server on this computer takes this place when it arrives.
    Item {
        objectName: "serverBannerSlot"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: (view.offline ? 64 : 18) + view.composerHeight
    }

    ClearChatDialog {
        objectName: "clearChatDialog"
        theme: view.theme
        ui: view.ui
        store: view.store
    }
}
