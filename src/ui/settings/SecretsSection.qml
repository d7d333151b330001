pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The Secrets page: the secrets the server keeps for its agents (names only),
// the form that adds one, and removal after a question. The typed value is
// held by SecretsPageModel alone and is gone after a save or Cancel.
ColumnLayout {
    id: page
    objectName: "secretsSection"
    required property Themed theme
    required property OstrelStore store
    readonly property SecretsPageModel logic: secrets
    readonly property alias removeDialog: removeDialog

    spacing: 18

    SecretsPageModel {
        id: secrets
        store: page.store
    }

    component Field: TextField {
        Layout.fillWidth: true
        font.family: "monospace"
        font.pixelSize: TextStyle.body
        placeholderTextColor: page.theme.palette.faint
        color: page.theme.palette.ink
        selectionColor: page.theme.palette.accent
        background: Rectangle {
            radius: 7
            color: page.theme.palette.surface
            border.width: 1
            border.color: parent.activeFocus ? page.theme.palette.accent : page.theme.palette.line
        }
    }

    SettingsSection {
        enabled: secrets.enabled
        theme: page.theme
        footer: "Kept on this computer, outside the Workspace and its history. Agents on this computer read them from files, other agents ask Ostrel for them, and the Workspace backend gets them as environment variables. They never appear in a chat."

        Repeater {
            model: secrets.rows
            // A row takes the keyboard focus, and Delete (or Backspace) on it
            // asks to remove its secret, as its trash button does.
            delegate: Control {
                id: row
                required property var modelData
                required property int index
                objectName: "secretRow" + index
                Layout.fillWidth: true
                enabled: !secrets.busy
                focusPolicy: Qt.TabFocus
                topPadding: 4
                bottomPadding: 4
                horizontalPadding: 0
                // The focus ring stands a little outside the row's content.
                leftInset: -4
                rightInset: -4
                Accessible.role: Accessible.ListItem
                Accessible.name: modelData.name
                Keys.onDeletePressed: secrets.askToRemove(row.modelData.name)
                Keys.onPressed: function (event) {
                    if (event.key === Qt.Key_Backspace && event.modifiers === Qt.NoModifier) {
                        secrets.askToRemove(row.modelData.name);
                        event.accepted = true;
                    }
                }
                background: Rectangle {
                    objectName: "secretFocus"
                    radius: 7
                    color: "transparent"
                    border.width: row.visualFocus ? 2 : 0
                    border.color: page.theme.palette.accent
                }
                contentItem: RowLayout {
                    spacing: 10
                    SymbolIcon {
                        symbol: "key"
                        size: 15
                        color: page.theme.palette.muted
                        Accessible.ignored: true
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        TextEdit {
                            objectName: "secretName"
                            Layout.fillWidth: true
                            text: row.modelData.name
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.WrapAnywhere
                            font.family: "monospace"
                            font.pixelSize: TextStyle.callout
                            color: page.theme.palette.ink
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.modelData.origin
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: TextStyle.caption
                            color: page.theme.palette.muted
                        }
                        Text {
                            Layout.fillWidth: true
                            visible: text !== ""
                            text: row.modelData.description
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.pixelSize: TextStyle.caption
                            color: page.theme.palette.muted
                        }
                    }
                    IconButton {
                        objectName: "removeSecret"
                        Layout.leftMargin: 8
                        theme: page.theme
                        systemImage: "trash"
                        label: "Remove " + row.modelData.name
                        onClicked: secrets.askToRemove(row.modelData.name)
                    }
                }
            }
        }
        PlainText {
            objectName: "secretsEmpty"
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            visible: secrets.showsEmptyText
            text: secrets.emptyText
            wrapMode: Text.Wrap
            font.pixelSize: TextStyle.footnote
            color: page.theme.palette.muted
        }
        Spinner {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            visible: secrets.loading
            size: 16
            color: page.theme.palette.muted
            track: page.theme.palette.line
        }

        SmallButton {
            objectName: "addSecret"
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            visible: !secrets.adding
            theme: page.theme
            text: "Add a Secret"
            onClicked: {
                secrets.startAdding();
                nameField.forceActiveFocus();
            }
        }

        ColumnLayout {
            objectName: "addForm"
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            visible: secrets.adding
            spacing: 8
            Field {
                id: nameField
                objectName: "secretNameField"
                text: secrets.name
                placeholderText: "NAME_LIKE_THIS"
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                Accessible.name: "Name"
                onTextEdited: secrets.name = text
            }
            PlainText {
                objectName: "secretNameHint"
                Layout.fillWidth: true
                visible: secrets.showsNameHint
                text: secrets.nameHint
                wrapMode: Text.Wrap
                font.pixelSize: TextStyle.caption
                color: page.theme.palette.muted
            }
            Field {
                objectName: "secretValueField"
                text: secrets.value
                placeholderText: "Value"
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhHiddenText | Qt.ImhNoPredictiveText
                    | Qt.ImhNoAutoUppercase
                Accessible.name: "Value"
                onTextEdited: secrets.value = text
                onAccepted: secrets.save()
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                SmallButton {
                    objectName: "cancelSecret"
                    theme: page.theme
                    text: "Cancel"
                    onClicked: secrets.cancel()
                }
                Item {
                    Layout.fillWidth: true
                }
                PrimaryButton {
                    objectName: "saveSecret"
                    theme: page.theme
                    text: "Save"
                    enabled: secrets.saveEnabled
                    onClicked: secrets.save()
                }
            }
        }

        Notice {
            objectName: "secretsError"
            Layout.fillWidth: true
            Layout.bottomMargin: 4
            visible: secrets.error !== ""
            theme: page.theme
            text: secrets.error
        }
    }

    ConfirmDialog {
        id: removeDialog
        objectName: "removeSecretDialog"
        theme: page.theme
        shown: secrets.removing
        title: secrets.removeTitle
        message: "Agents and the Workspace backend will no longer have it."
        action: "Remove"
        onConfirmed: secrets.confirmRemove()
        onDismissed: secrets.dismissRemove()
    }
}
