import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The session sheet of one agent: how full its session is, a new session
// with handoff notes or blank, and clearing the chat in two steps. One
// request runs at a time; its failure shows above the clear section. The
// sheet closes itself after a success and when the agent goes away; while a
// request runs only "Cancel" closes it.
Sheet {
    id: sheet
    objectName: "sessionSheet"
    required property OstrelStore store
    required property string agentId
    readonly property SessionSheetState logic: sheetState

    width: 480
    height: 520
    padding: 0
    closePolicy: sheetState.busy ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    SessionSheetState {
        id: sheetState
        store: sheet.store
        agentId: sheet.agentId
        onCloseRequested: sheet.close()
    }

    component Section: Rectangle {
        default property alias content: inner.data
        Layout.fillWidth: true
        implicitHeight: inner.implicitHeight + 20
        radius: 10
        color: sheet.theme.palette.surface
        border.width: 1
        border.color: sheet.theme.palette.lineSoft
        ColumnLayout {
            id: inner
            x: 12
            y: 10
            width: parent.width - 24
            spacing: 8
        }
    }
    component Caption: PlainText {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.pixelSize: TextStyle.footnote
        color: sheet.theme.palette.muted
    }
    component Option: Button {
        id: option
        Accessible.onPressAction: {
            if (enabled)
                clicked();
        }
        required property string title
        required property string explanation
        required property bool value
        readonly property bool chosen: sheetState.notes === value
        Layout.fillWidth: true
        padding: 0
        Accessible.role: Accessible.RadioButton
        Accessible.name: title
        Accessible.description: explanation
        Accessible.checkable: true
        Accessible.checked: chosen
        FocusRing {
            theme: sheet.theme
            shown: option.visualFocus
            controlRadius: 6
        }
        background: Item {}
        contentItem: RowLayout {
            spacing: 8
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: option.title
                    textFormat: Text.PlainText
                    font.pixelSize: TextStyle.body
                    color: sheet.theme.palette.ink
                }
                Caption {
                    text: option.explanation
                }
            }
            SymbolIcon {
                visible: option.chosen
                symbol: "checkmark"
                size: 14
                color: sheet.theme.palette.accent
            }
        }
        onClicked: sheetState.notes = value
    }

    contentItem: ColumnLayout {
        spacing: 0

        // The toolbar: the title and "Cancel", which always closes.
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 14
            Text {
                objectName: "sessionTitle"
                Layout.fillWidth: true
                text: sheetState.texts.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: TextStyle.headline
                font.weight: Font.DemiBold
                color: sheet.theme.palette.ink
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            PlainButton {
                objectName: "cancelButton"
                theme: sheet.theme
                text: "Cancel"
                implicitHeight: 28
                onClicked: sheet.close()
            }
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            visible: sheetState.hasAgent

            ColumnLayout {
                width: parent.width - 28
                x: 14
                spacing: 14

                Section {
                    objectName: "meterSection"
                    Item {
                        objectName: "meter"
                        visible: sheetState.fullness.reading
                        Layout.fillWidth: true
                        implicitHeight: 6
                        Accessible.role: Accessible.ProgressBar
                        Accessible.name: sheetState.texts.meterLabel
                        Rectangle {
                            anchors.fill: parent
                            radius: 3
                            color: sheet.theme.palette.line
                        }
                        Rectangle {
                            height: parent.height
                            width: Math.max(sheetState.fullness.fill * parent.width, 0.02 * parent.width)
                            radius: 3
                            color: sheetState.fullness.full ? sheet.theme.palette.warn : sheet.theme.palette.muted
                        }
                    }
                    PlainText {
                        objectName: "useText"
                        Layout.fillWidth: true
                        text: sheetState.texts.useText
                        wrapMode: Text.Wrap
                        font.pixelSize: TextStyle.callout
                        color: sheet.theme.palette.ink
                    }
                    Caption {
                        objectName: "fullText"
                        visible: sheetState.texts.fullText !== ""
                        text: sheetState.texts.fullText
                    }
                }

                ColumnLayout {
                    visible: sheetState.texts.showsChoice
                    Layout.fillWidth: true
                    spacing: 6
                    Caption {
                        text: "Start a new session"
                        font.weight: Font.DemiBold
                        Accessible.role: Accessible.Heading
                    }
                    Section {
                        objectName: "choiceSection"
                        Option {
                            objectName: "notesOption"
                            title: "With handoff notes"
                            explanation: sheetState.texts.notesExplanation
                            value: true
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: 1
                            color: sheet.theme.palette.lineSoft
                        }
                        Option {
                            objectName: "blankOption"
                            title: "Blank"
                            explanation: sheetState.texts.blankExplanation
                            value: false
                        }
                    }
                    Caption {
                        text: sheetState.texts.choiceFooter
                    }
                }

                ColumnLayout {
                    visible: sheetState.texts.showsChoice
                    Layout.fillWidth: true
                    spacing: 6
                    Item {
                        Layout.fillWidth: true
                        implicitHeight: startButton.implicitHeight
                        PrimaryButton {
                            id: startButton
                            objectName: "startButton"
                            anchors.horizontalCenter: parent.horizontalCenter
                            theme: sheet.theme
                            text: "Start New Session"
                            enabled: sheetState.canStart
                            Accessible.description: sheetState.texts.startHelp
                            onClicked: sheetState.startNewSession()
                        }
                        ToolTipArea {
                            anchors.fill: startButton
                            text: sheetState.texts.startHelp
                        }
                    }
                    Caption {
                        objectName: "startFooter"
                        visible: text !== ""
                        text: sheetState.texts.startFooter
                        horizontalAlignment: Text.AlignHCenter
                    }
                }

                Notice {
                    objectName: "sheetError"
                    Layout.fillWidth: true
                    visible: sheetState.error !== ""
                    theme: sheet.theme
                    text: sheetState.error
                    ok: false
                }

                Section {
                    objectName: "clearSection"
                    SmallButton {
                        objectName: "clearButton"
                        visible: !sheetState.confirmClear
                        theme: sheet.theme
                        danger: true
                        text: "Clear Chat…"
                        onClicked: sheetState.askToClear()
                    }
                    SmallButton {
                        objectName: "confirmClearButton"
                        visible: sheetState.confirmClear
                        theme: sheet.theme
                        danger: true
                        font.weight: Font.DemiBold
                        text: "Delete every message and file in this chat"
                        enabled: !sheetState.busy
                        onClicked: sheetState.clearChat()
                    }
                }
                Item {
                    implicitHeight: 6
                }
            }
        }
    }
}
