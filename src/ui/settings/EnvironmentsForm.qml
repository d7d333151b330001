import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The Environments page: the saved servers with a status line each, Show,
// rename and remove, and the sheets that add one by its address or by
// pairing. Pinned to one server, it offers no menus and no add or pair.
ColumnLayout {
    id: page
    objectName: "environmentsForm"
    required property Themed theme
    property Environments environments: null
    property bool adding: false
    property bool pairing: false
    property string renamingId
    property string newName
    property string removingId
    property string removingName
    readonly property EnvironmentsPageModel logic: listing
    readonly property alias renameDialog: renameDialog
    readonly property alias renameButton: renameAction
    readonly property alias removeDialog: removeConfirm

    spacing: 6

    EnvironmentsPageModel {
        id: listing
        environments: page.environments
    }

    component MenuEntry: PlainMenuItem {
        property bool destructive: false
        font.pixelSize: TextStyle.body
        textColor: destructive ? page.theme.palette.danger : page.theme.palette.ink
    }

    KeptHereHeader {
        Layout.leftMargin: 4
        theme: page.theme
        title: "Environments"
    }
    SettingsSection {
        theme: page.theme
        footer: "Each environment is a Ostrel of its own, on this computer or another: its agents, chats, Workspace "
                + "and look. The app shows one at a time and keeps an eye on the others. The list is kept on this "
                + "computer."

        Repeater {
            model: listing.rows
            delegate: RowLayout {
                id: row
                required property var modelData
                required property int index
                objectName: "environmentRow" + index
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                spacing: 10

                SymbolIcon {
                    objectName: "environmentSymbol"
                    Layout.preferredWidth: 20
                    symbol: row.modelData.symbol
                    size: 16
                    color: page.theme.palette.muted
                    Accessible.ignored: true
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: row.modelData.name + ", " + row.modelData.status
                    Text {
                        objectName: "environmentName"
                        Layout.fillWidth: true
                        text: row.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: TextStyle.body
                        color: page.theme.palette.ink
                        Accessible.ignored: true
                    }
                    Text {
                        objectName: "environmentStatus"
                        text: row.modelData.status
                        textFormat: Text.PlainText
                        font.pixelSize: TextStyle.caption
                        color: row.modelData.warn ? page.theme.palette.warn : page.theme.palette.muted
                        Accessible.ignored: true
                    }
                }
                SmallButton {
                    objectName: "showEnvironment"
                    visible: !row.modelData.selected
                    theme: page.theme
                    text: "Show"
                    Accessible.name: "Show " + row.modelData.name
                    onClicked: listing.show(row.modelData.id)
                }
                IconButton {
                    id: more
                    objectName: "environmentMenuButton"
                    visible: !listing.pinned
                    theme: page.theme
                    systemImage: "ellipsis"
                    label: "More for " + row.modelData.name
                    size: 24
                    iconSize: 13
                    Accessible.role: Accessible.ButtonMenu
                    onClicked: menu.popup(more, 0, more.height)
                    PlainMenu {
                        id: menu
                        objectName: "environmentMenu"
                        MenuEntry {
                            objectName: "renameEntry"
                            text: "Rename…"
                            onTriggered: {
                                page.newName = row.modelData.name;
                                page.renamingId = row.modelData.id;
                            }
                        }
                        MenuEntry {
                            objectName: "removeEntry"
                            text: "Remove…"
                            destructive: true
                            onTriggered: {
                                page.removingName = row.modelData.name;
                                page.removingId = row.modelData.id;
                            }
                        }
                    }
                }
            }
        }
        RowLayout {
            visible: !listing.pinned
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            spacing: 8
            SmallButton {
                objectName: "addEnvironment"
                theme: page.theme
                text: "Add Environment…"
                onClicked: page.adding = true
            }
            SmallButton {
                objectName: "pairEnvironment"
                theme: page.theme
                text: "Pair with a Computer…"
                onClicked: page.pairing = true
            }
        }
    }

    Dialog {
        id: renameDialog
        objectName: "renameDialog"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(380, parent ? parent.width - 40 : 380)
        modal: true
        padding: 20
        title: "Rename environment"
        visible: page.renamingId !== ""
        closePolicy: Popup.CloseOnEscape
        onClosed: page.renamingId = ""
        onOpened: nameField.forceActiveFocus()

        background: Rectangle {
            radius: 12
            color: page.theme.palette.panel
            border.width: 1
            border.color: page.theme.palette.line
        }
        header: ColumnLayout {
            Text {
                Layout.fillWidth: true
                text: renameDialog.title
                textFormat: Text.PlainText
                padding: 20
                bottomPadding: 0
                font.pixelSize: TextStyle.headline
                font.weight: Font.DemiBold
                color: page.theme.palette.ink
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
        contentItem: TextField {
            id: nameField
            objectName: "renameField"
            text: page.newName
            placeholderText: "Name"
            placeholderTextColor: page.theme.palette.faint
            color: page.theme.palette.ink
            font.pixelSize: TextStyle.body
            Accessible.name: "Name"
            onTextEdited: page.newName = text
            onAccepted: renameAction.clicked()
            background: Rectangle {
                radius: 7
                color: page.theme.palette.surface
                border.width: 1
                border.color: page.theme.palette.line
            }
        }
        footer: RowLayout {
            spacing: 10
            Item {
                Layout.fillWidth: true
            }
            PlainButton {
                objectName: "renameCancel"
                Layout.bottomMargin: 20
                theme: page.theme
                text: "Cancel"
                leftPadding: 14
                rightPadding: 14
                onClicked: renameDialog.close()
            }
            PlainButton {
                id: renameAction
                objectName: "renameAction"
                Layout.bottomMargin: 20
                Layout.rightMargin: 20
                theme: page.theme
                text: "Rename"
                leftPadding: 14
                rightPadding: 14
                onClicked: {
                    listing.rename(page.renamingId, page.newName);
                    renameDialog.close();
                }
            }
        }
    }

    ConfirmDialog {
        id: removeConfirm
        objectName: "removeEnvironmentDialog"
        theme: page.theme
        shown: page.removingId !== ""
        title: listing.removeTitle(page.removingName)
        message: "Nothing on its server changes. You can add it again with its address at any time."
        action: "Remove"
        onConfirmed: {
            const id = page.removingId;
            page.removingId = "";
            listing.remove(id);
        }
        onDismissed: page.removingId = ""
    }

    // The sheets; each closes before the app quits.
    Loader {
        objectName: "addEnvironmentHost"
        active: page.adding
        sourceComponent: Item {
            ClosesBeforeQuitting {
                services: Services
                close: function () {
                    page.adding = false;
                }
            }
            AddEnvironmentView {
                parent: T.Overlay.overlay
                theme: page.theme
                environments: page.environments
                Component.onCompleted: open()
                onClosed: page.adding = false
            }
        }
    }
    Popup {
        id: pairPopup
        objectName: "pairPopup"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 0
        // Takes the keys, so that Escape closes it.
        focus: true
        visible: page.pairing
        closePolicy: Popup.CloseOnEscape
        onClosed: page.pairing = false
        background: null
        // A new sheet, with a new pairing flow, every time it opens.
        contentItem: Loader {
            active: pairPopup.visible
            sourceComponent: Item {
                implicitWidth: sheet.implicitWidth
                implicitHeight: sheet.implicitHeight
                ClosesBeforeQuitting {
                    services: Services
                    close: function () {
                        page.pairing = false;
                    }
                }
                PairDeviceSheet {
                    id: sheet
                    anchors.fill: parent
                    theme: page.theme
                    environments: page.environments
                    onCloseRequested: pairPopup.close()
                }
            }
        }
    }
}
