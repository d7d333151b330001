import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The agent sheet: adds an agent from a preset (and then lets the user
// choose its model when the server lists some), or edits and removes one.
// Its state and every rule of what it shows are the AgentEditorState's; the
// sheet lays them out. While a request runs the sheet stays until Cancel or
// Back; what was typed (keys included) goes with the sheet.
Sheet {
    id: sheet
    objectName: "agentEditorSheet"
    required property OstrelStore store
    // Empty when adding.
    property string agentId
    readonly property AgentEditorState editor: editorState
    readonly property agentEditorView view: editorState.view

    width: 520
    height: 600
    padding: 0
    closePolicy: editorState.busy ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    AgentEditorState {
        id: editorState
        store: sheet.store
        agentId: sheet.agentId
        onCloseRequested: sheet.close()
    }

    contentItem: ColumnLayout {
        spacing: 0

        // The toolbar: leading Back or Cancel, the title, the confirming button.
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8
            PlainButton {
                objectName: "leadingButton"
                theme: sheet.theme
                visible: sheet.view.leadingText !== ""
                text: sheet.view.leadingText
                implicitHeight: 28
                onClicked: sheet.view.leadingText === "Back" ? editorState.back() : sheet.close()
            }
            Text {
                objectName: "editorTitle"
                Layout.fillWidth: true
                text: sheet.view.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: TextStyle.headline
                font.weight: Font.DemiBold
                color: sheet.theme.palette.ink
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            PrimaryButton {
                objectName: "confirmButton"
                theme: sheet.theme
                visible: sheet.view.confirmText !== ""
                text: sheet.view.confirmText
                enabled: sheet.view.confirmEnabled
                implicitHeight: 28
                onClicked: editorState.confirm()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: sheet.theme.palette.lineSoft
        }
        ScrollView {
            id: scroller
            objectName: "editorScroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            // The form with its margins: the Loader's own implicit height
            // would be the form's alone, and the last rows could not be
            // scrolled into view.
            contentHeight: formLoader.height

            Loader {
                id: formLoader
                x: 16
                width: scroller.availableWidth - 32
                height: item ? item.implicitHeight + 32 : 0
                sourceComponent: sheet.view.form === AgentEditorState.Presets
                                 ? presetPicker
                                 : sheet.view.form === AgentEditorState.Models ? modelChoice : draftForm
            }
        }
    }

    Component {
        id: presetPicker
        ColumnLayout {
            objectName: "presetPicker"
            y: 16
            spacing: 14
            Text {
                Layout.fillWidth: true
                textFormat: Text.StyledText
                wrapMode: Text.Wrap
                font.pixelSize: TextStyle.footnote
                color: sheet.theme.palette.muted
                // A fixed text of the app's own, never server text.
                text: "Subscriptions connect through each agent’s official CLI or ACP (such as "
                      + "<font face=\"monospace\">claude</font>, <font face=\"monospace\">codex</font>, or "
                      + "<font face=\"monospace\">agy acp</font>). <b>ACP is allowed; OAuth tokens are not</b> — "
                      + "Ostrel never asks for or extracts OAuth login tokens."
                Accessible.role: Accessible.StaticText
                Accessible.name: "Subscriptions connect through each agent’s official CLI or ACP (such as claude, codex, "
                                 + "or agy acp). ACP is allowed; OAuth tokens are not — Ostrel never asks for or "
                                 + "extracts OAuth login tokens."
            }
            AgentFormSection {
                theme: sheet.theme
                Repeater {
                    model: editorState.presets
                    delegate: PresetRow {
                        required property var modelData
                        required property int index
                        objectName: "preset_" + modelData.id
                        theme: sheet.theme
                        preset: modelData
                        onClicked: editorState.choosePreset(index)
                    }
                }
            }
        }
    }

    Component {
        id: draftForm
        ColumnLayout {
            objectName: "draftForm"
            y: 16
            spacing: 14

            AgentFormSection {
                theme: sheet.theme
                FormTextRow {
                    objectName: "nameField"
                    theme: sheet.theme
                    label: "Name"
                    prompt: "What you call this agent"
                    value: sheet.view.name
                    onEdited: text => editorState.setName(text)
                }
            }
            AgentFormSection {
                objectName: "apiSection"
                theme: sheet.theme
                visible: sheet.view.showsApi
                footer: "The base URL of an OpenAI-compatible API, usually ending in /v1. For Ollama: "
                        + "http://127.0.0.1:11434/v1. Use an official API key, not a consumer OAuth token; it is "
                        + "stored only on the computer, in Ostrel's data folder."
                FormTextRow {
                    objectName: "baseUrlField"
                    theme: sheet.theme
                    label: "API address"
                    prompt: "https://api.example.com/v1"
                    value: sheet.view.baseUrl
                    onEdited: text => editorState.setText("baseUrl", text)
                }
                FormTextRow {
                    objectName: "apiKeyField"
                    theme: sheet.theme
                    label: "API key"
                    secret: true
                    prompt: sheet.view.apiKeyPrompt
                    onEdited: text => editorState.setText("apiKey", text)
                }
            }
            AgentFormSection {
                objectName: "commandSection"
                theme: sheet.theme
                visible: sheet.view.showsCommandLine
                title: "Command"
                footer: "Runs inside the workspace folder. The message arrives on standard input and in "
                        + "$OSTREL_PROMPT; whatever the command prints becomes the reply."
                TextArea {
                    id: commandLine
                    objectName: "commandLineField"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(Math.max(lineCount, 2), 5) * (font.pixelSize * 1.35) + 12
                    text: sheet.view.command
                    placeholderText: "my-agent --prompt \"$OSTREL_PROMPT\""
                    placeholderTextColor: sheet.theme.palette.faint
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font.family: "monospace"
                    font.pixelSize: TextStyle.body
                    color: sheet.theme.palette.ink
                    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                    background: Item {}
                    Accessible.role: Accessible.EditableText
                    Accessible.name: "Command"
                    onTextChanged: {
                        if (text !== sheet.view.command)
                            editorState.setText("command", text);
                    }
                }
            }
            AgentFormSection {
                objectName: "acpSection"
                theme: sheet.theme
                visible: sheet.view.showsAcpCommand
                title: "Command"
                footer: "Starts the agent's Agent Client Protocol server inside the workspace folder. ACP is the "
                        + "allowed way to connect subscription agents such as Antigravity (agy acp) — Ostrel never "
                        + "uses OAuth tokens directly."
                TextField {
                    objectName: "acpCommandField"
                    Layout.fillWidth: true
                    text: sheet.view.command
                    placeholderText: "agy acp or hermes acp"
                    placeholderTextColor: sheet.theme.palette.faint
                    font.family: "monospace"
                    font.pixelSize: TextStyle.body
                    color: sheet.theme.palette.ink
                    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                    background: Item {}
                    Accessible.role: Accessible.EditableText
                    Accessible.name: "Command"
                    onTextEdited: editorState.setText("command", text)
                }
            }
            Loader {
                Layout.fillWidth: true
                active: sheet.view.runtimeAgentId !== ""
                visible: active && item !== null && item.view.shown
                sourceComponent: RuntimeSection {
                    theme: sheet.theme
                    store: sheet.store
                    agentId: sheet.view.runtimeAgentId
                }
            }
            ModelSection {
                theme: sheet.theme
                editor: editorState
                visible: sheet.view.showsModels || sheet.view.showsEfforts
            }
            AgentFormSection {
                theme: sheet.theme
                visible: sheet.view.showsFullAccess
                footer: sheet.view.fullAccessFooter
                FormSwitchRow {
                    objectName: "fullAccessSwitch"
                    theme: sheet.theme
                    label: "Full access"
                    checked: sheet.view.shell
                    onChangedTo: on => editorState.setSwitch("shell", on)
                }
            }
            AgentFormSection {
                theme: sheet.theme
                visible: sheet.view.showsTools
                footer: "Lets a plain model read and edit the workspace. Turn off for an agent that brings its own "
                        + "tools, or a model without tool calling."
                FormSwitchRow {
                    objectName: "toolsSwitch"
                    theme: sheet.theme
                    label: "Give it Ostrel's workspace tools"
                    checked: sheet.view.tools
                    onChangedTo: on => editorState.setSwitch("tools", on)
                }
            }
            AgentFormSection {
                theme: sheet.theme
                footer: "Can read the Apple Health data your iPhone or iPad sends to Ostrel. What it reads goes to "
                        + "its model's provider."
                FormSwitchRow {
                    objectName: "healthSwitch"
                    theme: sheet.theme
                    label: "Apple Health"
                    symbol: "heart.text.square"
                    symbolColor: sheet.theme.palette.danger
                    checked: sheet.view.health
                    onChangedTo: on => editorState.setSwitch("health", on)
                }
            }
            AgentFormSection {
                objectName: "lookSection"
                theme: sheet.theme
                visible: sheet.view.showsLook
                footer: sheet.view.lookFooter
                FormSwitchRow {
                    objectName: "lookSwitch"
                    theme: sheet.theme
                    label: "Can see the Workspace"
                    symbol: "eye"
                    symbolColor: sheet.theme.palette.accent
                    checked: sheet.view.lookOn
                    onChangedTo: on => editorState.setLookWorkspace(on)
                }
                FormSwitchRow {
                    objectName: "lookHealthSwitch"
                    theme: sheet.theme
                    visible: sheet.view.lookHealthShown
                    label: "Including Health"
                    checked: sheet.view.lookHealthOn
                    onChangedTo: on => editorState.setLookHealth(on)
                }
            }
            AgentFormSection {
                theme: sheet.theme
                visible: sheet.view.showsLead
                footer: sheet.view.leadFooter
                FormSwitchRow {
                    objectName: "leadSwitch"
                    theme: sheet.theme
                    label: "Lead agent"
                    symbol: "crown.fill"
                    symbolColor: sheet.theme.palette.warn
                    checked: sheet.view.leadOn
                    enabled: sheet.view.leadEnabled
                    onChangedTo: on => editorState.setMakeLead(on)
                }
            }
            AgentFormSection {
                objectName: "webhookSection"
                theme: sheet.theme
                visible: sheet.view.showsWebhook
                title: "Wake-up webhook"
                footer: sheet.view.webhookFooter
                FormTextRow {
                    objectName: "webhookField"
                    theme: sheet.theme
                    label: "Webhook"
                    prompt: "https://… (optional)"
                    value: sheet.view.webhookUrl
                    onEdited: text => editorState.setText("webhookUrl", text)
                }
                FormTextRow {
                    objectName: "webhookKeyField"
                    theme: sheet.theme
                    visible: sheet.view.showsWebhookKey
                    label: "Webhook key"
                    secret: true
                    prompt: sheet.view.webhookKeyPrompt
                    onEdited: text => editorState.setText("webhookKey", text)
                }
            }
            Notice {
                objectName: "editorError"
                Layout.fillWidth: true
                visible: sheet.view.error !== ""
                theme: sheet.theme
                text: sheet.view.error
                ok: false
            }
            SmallButton {
                objectName: "removeButton"
                visible: sheet.view.showsRemove
                theme: sheet.theme
                danger: true
                text: "Remove Agent…"
                onClicked: editorState.removing = true
            }
        }
    }

    Component {
        id: modelChoice
        ColumnLayout {
            objectName: "modelChoice"
            y: 16
            spacing: 14
            Notice {
                objectName: "connectedNotice"
                Layout.fillWidth: true
                theme: sheet.theme
                text: sheet.view.connectedDetail
                ok: true
            }
            Loader {
                Layout.fillWidth: true
                active: sheet.view.runtimeAgentId !== ""
                visible: active && item !== null && item.view.shown
                sourceComponent: RuntimeSection {
                    theme: sheet.theme
                    store: sheet.store
                    agentId: sheet.view.runtimeAgentId
                }
            }
            ModelSection {
                theme: sheet.theme
                editor: editorState
            }
            PlainText {
                objectName: "pickModelText"
                Layout.fillWidth: true
                visible: text !== ""
                text: sheet.view.pickModelText
                wrapMode: Text.Wrap
                font.pixelSize: TextStyle.footnote
                color: sheet.theme.palette.muted
            }
            Notice {
                objectName: "editorError"
                Layout.fillWidth: true
                visible: sheet.view.error !== ""
                theme: sheet.theme
                text: sheet.view.error
                ok: false
            }
        }
    }

    Connections {
        target: editorState
        function onRemovingChanged() {
            if (editorState.removing)
                removeConfirmation.open();
            else
                removeConfirmation.close();
        }
    }
    // The remove confirmation; closing it in any way leaves the agent.
    Sheet {
        id: removeConfirmation
        objectName: "removeConfirmation"
        theme: sheet.theme
        nested: true
        width: 380
        onClosed: editorState.removing = false

        contentItem: ColumnLayout {
            spacing: 12
            Text {
                Layout.fillWidth: true
                text: sheet.view.removeTitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: TextStyle.headline
                font.weight: Font.DemiBold
                color: sheet.theme.palette.ink
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            PlainText {
                Layout.fillWidth: true
                text: "Its chat and attached files are deleted. The Workspace is not changed."
                wrapMode: Text.Wrap
                font.pixelSize: TextStyle.body
                color: sheet.theme.palette.muted
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                PlainButton {
                    objectName: "keepButton"
                    theme: sheet.theme
                    text: "Cancel"
                    implicitHeight: 28
                    onClicked: removeConfirmation.close()
                }
                SmallButton {
                    objectName: "confirmRemoveButton"
                    theme: sheet.theme
                    danger: true
                    text: sheet.view.removeAction
                    onClicked: editorState.remove()
                }
            }
        }
    }
}
