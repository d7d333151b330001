import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The agent sheet's "Model" section and its reasoning-effort picker: the
// models the server offers (or why it could not list them), the one the
// draft uses checked, and the efforts that model accepts.
ColumnLayout {
    id: models
    required property Themed theme
    required property AgentEditorState editor
    readonly property agentEditorView view: editor.view

    Layout.fillWidth: true
    spacing: 14

    AgentFormSection {
        objectName: "modelSection"
        theme: models.theme
        title: "Model"
        visible: models.view.showsModels

        Notice {
            objectName: "modelFailure"
            Layout.fillWidth: true
            visible: models.view.modelState === AgentEditorState.FailedModels
            theme: models.theme
            text: models.view.modelFailure
            ok: false
        }
        RowLayout {
            visible: models.view.modelState === AgentEditorState.LoadingModels
            spacing: 8
            Spinner {
                size: 14
                color: models.theme.palette.muted
                track: models.theme.palette.lineSoft
                running: parent.visible
            }
            PlainText {
                text: "Checking which models are available…"
                font.pixelSize: TextStyle.body
                color: models.theme.palette.muted
            }
        }
        Repeater {
            objectName: "modelRows"
            model: models.view.modelState === AgentEditorState.ReadyModels ? models.view.modelRows : []
            delegate: Button {
                id: modelRow
                Accessible.onPressAction: {
                    if (enabled)
                        clicked();
                }
                required property var modelData
                required property int index
                objectName: "modelRow" + index
                Layout.fillWidth: true
                padding: 2
                Accessible.role: Accessible.ListItem
                Accessible.name: modelData.label
                Accessible.description: modelData.description
                Accessible.selectable: true
                Accessible.selected: modelData.chosen
                background: Rectangle {
                    radius: 6
                    color: modelRow.visualFocus || modelRow.hovered ? models.theme.palette.hover : "transparent"
                }
                contentItem: RowLayout {
                    spacing: 8
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: modelRow.modelData.label
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: TextStyle.body
                            color: models.theme.palette.ink
                        }
                        Text {
                            Layout.fillWidth: true
                            visible: text !== ""
                            text: modelRow.modelData.description
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: TextStyle.footnote
                            color: models.theme.palette.muted
                        }
                    }
                    SymbolIcon {
                        objectName: "checkmark"
                        visible: modelRow.modelData.chosen
                        symbol: "checkmark"
                        size: 14
                        color: models.theme.palette.accent
                    }
                }
                onClicked: models.editor.chooseModelRow(index)
            }
        }
    }

    AgentFormSection {
        objectName: "effortSection"
        theme: models.theme
        visible: models.view.showsEfforts

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Text {
                Layout.fillWidth: true
                text: "Reasoning effort"
                textFormat: Text.PlainText
                font.pixelSize: TextStyle.body
                color: models.theme.palette.ink
            }
            ComboBox {
                id: effortPicker
                objectName: "effortPicker"
                implicitWidth: 190
                model: models.view.effortEntries
                textRole: "label"
                currentIndex: models.view.effortIndex
                // The draft's effort, not the picker's own index, which a new list resets.
                displayText: models.view.effortIndex >= 0 && models.view.effortIndex < models.view.effortEntries.length
                             ? models.view.effortEntries[models.view.effortIndex].label : ""
                Accessible.role: Accessible.ComboBox
                Accessible.name: "Reasoning effort"
                Accessible.description: displayText
                onActivated: index => models.editor.chooseEffort(index)
                contentItem: Text {
                    leftPadding: 8
                    text: effortPicker.displayText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: TextStyle.body
                    color: models.theme.palette.ink
                }
                delegate: ItemDelegate {
                    id: effortEntry
                    required property var modelData
                    required property int index
                    width: effortPicker.width
                    highlighted: effortPicker.highlightedIndex === index
                    Accessible.name: modelData.label
                    contentItem: Text {
                        text: effortEntry.modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: TextStyle.body
                        color: models.theme.palette.ink
                    }
                }
            }
        }
    }
}
