import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// Stands in for an environment that cannot be used yet: connecting, failing,
// or no longer paired. The store connects by itself; this screen only says how
// it goes and offers switching, adding and removing.
ConnectPage {
    id: view
    objectName: "connectView"
    required property ScreenState screenState
    readonly property ConnectScreen screen: ConnectScreen {
        state: view.screenState
    }
    // The add-environment sheet opens from this once it exists.
    property bool adding: false
    // The pairing sheet is shown.
    property bool pairing: false

    BrandMark {
        Layout.alignment: Qt.AlignHCenter
        size: 56
        color: view.theme.palette.ink
        gap: view.theme.palette.bg
    }
    PlainText {
        objectName: "connectTitle"
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: parent ? parent.width : 440
        text: view.screen.title
        elide: Text.ElideRight
        font.pixelSize: TextStyle.largeTitle
        font.weight: Font.DemiBold
        color: view.theme.palette.ink
        Accessible.role: Accessible.Heading
    }

    // Not paired any more.
    Notice {
        objectName: "unpairedNotice"
        Layout.fillWidth: true
        visible: view.screen.status === ConnectScreen.Unpaired
        theme: view.theme
        text: view.screen.statusText
        ok: false
    }
    PrimaryButton {
        objectName: "pairButton"
        Layout.alignment: Qt.AlignHCenter
        visible: view.screen.status === ConnectScreen.Unpaired
        theme: view.theme
        leftPadding: 18
        rightPadding: 18
        text: view.screen.pairTitle
        onClicked: view.pairing = true
    }

    // Failing to connect.
    Notice {
        objectName: "failureNotice"
        Layout.fillWidth: true
        visible: view.screen.status === ConnectScreen.Failed
        theme: view.theme
        text: view.screen.statusText
        ok: false
    }
    PlainText {
        Layout.fillWidth: true
        visible: view.screen.status === ConnectScreen.Failed
        text: view.screen.footnote
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: TextStyle.footnote
        color: view.theme.palette.muted
    }

    // This computer's own server: what it is doing, and what helps.
    Loader {
        objectName: "localServerNoticeLoader"
        Layout.fillWidth: true
        active: view.screen.status === ConnectScreen.LocalServer && view.screenState.localServer !== null
        visible: active
        sourceComponent: LocalServerNoticeView {
            theme: view.theme
            screenState: view.screenState
            server: view.screenState.localServer
        }
    }

    // Connecting.
    Spinner {
        Layout.alignment: Qt.AlignHCenter
        size: 20
        color: view.theme.palette.muted
        track: view.theme.palette.line
        visible: view.screen.status === ConnectScreen.Connecting
            || (view.screen.status === ConnectScreen.LocalServer && view.screenState.localServer === null)
    }
    PlainText {
        objectName: "connectingText"
        Layout.fillWidth: true
        visible: view.screen.status === ConnectScreen.Connecting
            || (view.screen.status === ConnectScreen.LocalServer && view.screenState.localServer === null)
        text: view.screen.statusText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: TextStyle.body
        color: view.theme.palette.muted
    }

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 6
        spacing: 10

        PlainButton {
            id: switchButton
            objectName: "switchButton"
            visible: view.screen.showsSwitch
            theme: view.theme
            leftPadding: 14
            rightPadding: 14
            text: view.screen.switchTitle
            onClicked: switchMenu.open()

            PlainMenu {
                id: switchMenu
                objectName: "switchMenu"
                y: switchButton.height + 4
                background: Rectangle {
                    implicitWidth: 220
                    radius: 8
                    color: view.theme.palette.panel
                    border.width: 1
                    border.color: view.theme.palette.line
                }

                Instantiator {
                    model: view.screen.menu
                    delegate: PlainMenuItem {
                        required property var modelData
                        text: modelData.title
                        icon.source: Symbols.source(modelData.symbol, view.theme.palette.ink)
                        textColor: view.theme.palette.ink
                        onTriggered: view.screen.select(modelData.id)
                    }
                    onObjectAdded: (index, object) => switchMenu.insertItem(index, object)
                    onObjectRemoved: (index, object) => switchMenu.removeItem(object)
                }
            }
        }
        PlainButton {
            objectName: "addButton"
            visible: view.screen.showsAddRemove
            theme: view.theme
            leftPadding: 14
            rightPadding: 14
            text: view.screen.addTitle
            onClicked: view.adding = true
        }
        PlainButton {
            objectName: "removeButton"
            visible: view.screen.showsAddRemove
            theme: view.theme
            leftPadding: 14
            rightPadding: 14
            text: view.screen.removeButtonTitle
            contentItem: Text {
                textFormat: Text.PlainText
                text: view.screen.removeButtonTitle
                font.pixelSize: TextStyle.body
                color: view.theme.palette.danger
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: removeDialog.open()
        }
    }

    Popup {
        id: pairPopup
        objectName: "pairPopup"
        parent: view
        x: (view.width - width) / 2
        y: (view.height - height) / 2
        modal: true
        padding: 0
        // Takes the keys, so that Escape closes it.
        focus: true
        visible: view.pairing
        closePolicy: Popup.CloseOnEscape
        onClosed: view.pairing = false
        background: null
        // A new sheet, with a new pairing flow, every time it opens.
        contentItem: Loader {
            active: pairPopup.visible
            sourceComponent: PairDeviceSheet {
                theme: view.theme
                environments: view.screenState ? view.screenState.source : null
                onCloseRequested: pairPopup.close()
                ClosesBeforeQuitting {
                    services: Services
                    close: function () {
                        view.pairing = false;
                    }
                }
            }
        }
    }

    Dialog {
        id: removeDialog
        objectName: "removeDialog"
        parent: view
        x: (view.width - width) / 2
        y: (view.height - height) / 2
        width: Math.min(420, view.width - 40)
        modal: true
        title: view.screen.removeTitle
        padding: 20

        background: Rectangle {
            radius: 12
            color: view.theme.palette.panel
            border.width: 1
            border.color: view.theme.palette.line
        }
        // The dialog's implicit height reads the implicit heights of its
        // header and content. A wrapping Text works its own out lazily when it
        // is read and signals the change from inside the read, so with bare
        // Texts here a width change re-triggered the dialog's height binding
        // from within itself (a binding loop). A layout keeps its implicit
        // height and updates it when polished, once the texts have their width.
        header: ColumnLayout {
            PlainText {
                Layout.fillWidth: true
                text: removeDialog.title
                wrapMode: Text.Wrap
                padding: 20
                bottomPadding: 0
                font.pixelSize: TextStyle.headline
                font.weight: Font.DemiBold
                color: view.theme.palette.ink
                Accessible.role: Accessible.Heading
            }
        }
        contentItem: ColumnLayout {
            PlainText {
                Layout.fillWidth: true
                text: view.screen.removeMessage
                wrapMode: Text.Wrap
                font.pixelSize: TextStyle.body
                color: view.theme.palette.muted
            }
        }
        footer: RowLayout {
            spacing: 10
            Item { Layout.fillWidth: true }
            PlainButton {
                Layout.bottomMargin: 20
                theme: view.theme
                text: qsTr("Cancel")
                leftPadding: 14
                rightPadding: 14
                onClicked: removeDialog.reject()
            }
            PlainButton {
                objectName: "confirmRemoveButton"
                Layout.bottomMargin: 20
                Layout.rightMargin: 20
                theme: view.theme
                text: view.screen.removeButtonTitle
                leftPadding: 14
                rightPadding: 14
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: view.screen.removeButtonTitle
                    font.pixelSize: TextStyle.body
                    font.weight: Font.DemiBold
                    color: view.theme.palette.danger
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: {
                    removeDialog.accept()
                    view.screen.removeActive()
                }
            }
        }
    }
}
