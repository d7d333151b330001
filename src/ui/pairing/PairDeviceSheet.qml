pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// "Pair with a Computer": paste the code the other computer shows, name this device,
// compare the number both show, see the result. One section per step of the
// pairing flow; every rule and text comes from PairDeviceScreen. Closing the
// sheet, however it happens, leaves the flow (a pending claim is cancelled).
Rectangle {
    id: sheet
    objectName: "pairDeviceSheet"
    required property Themed theme
    required property Environments environments
    readonly property PairDeviceScreen screen: screen
    readonly property int step: screen.flow ? screen.flow.step : -1
    // The host closes the sheet.
    signal closeRequested()

    implicitWidth: 460
    implicitHeight: 380
    radius: 12
    color: theme.palette.panel
    border.width: 1
    border.color: theme.palette.line
    Accessible.role: Accessible.Dialog
    Accessible.name: screen.title

    PairDeviceScreen {
        id: screen
        services: Services
        environments: sheet.environments
    }
    Component.onCompleted: screen.start()
    Component.onDestruction: screen.close()

    function leave() {
        screen.close();
        sheet.closeRequested();
    }

    // The toolbar: the title and one button.
    RowLayout {
        id: toolbar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 10

        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: screen.title
            font.pixelSize: TextStyle.headline
            font.weight: Font.DemiBold
            color: sheet.theme.palette.ink
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        PrimaryButton {
            objectName: "doneButton"
            visible: sheet.step === DevicePairingFlow.Done
            theme: sheet.theme
            text: screen.closeTitle
            Accessible.name: text
            onClicked: sheet.leave()
        }
        PlainButton {
            objectName: "cancelButton"
            visible: sheet.step !== DevicePairingFlow.Done
            theme: sheet.theme
            text: screen.closeTitle
            Accessible.name: text
            onClicked: sheet.leave()
        }
    }

    ColumnLayout {
        id: form
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: toolbar.bottom
        anchors.margins: 20
        anchors.topMargin: 18
        spacing: 12

        // ---- reading --------------------------------------------------------
        TextField {
            id: codeField
            objectName: "codeField"
            Layout.fillWidth: true
            visible: sheet.step === DevicePairingFlow.Reading
            text: screen.pasted
            placeholderText: "Paste the code"
            placeholderTextColor: sheet.theme.palette.faint
            color: sheet.theme.palette.ink
            font.pixelSize: TextStyle.body
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
            echoMode: TextInput.Normal
            leftPadding: 12
            rightPadding: 12
            topPadding: 10
            bottomPadding: 10
            Accessible.name: "Pairing code"
            background: Rectangle {
                radius: 10
                color: sheet.theme.palette.surface
                border.width: 1
                border.color: codeField.activeFocus ? sheet.theme.palette.accent : sheet.theme.palette.line
            }
            onTextEdited: screen.pasted = text
            onAccepted: screen.submitCode()
        }

        // ---- naming ----------------------------------------------------------
        RowLayout {
            objectName: "serverRow"
            Layout.fillWidth: true
            visible: sheet.step === DevicePairingFlow.Naming
            Accessible.role: Accessible.StaticText
            Accessible.name: "Ostrel " + screen.serverName
            Text {
                textFormat: Text.PlainText
                text: "Ostrel"
                font.pixelSize: TextStyle.body
                color: sheet.theme.palette.ink
            }
            Text {
                objectName: "serverName"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignRight
                text: screen.serverName
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font.pixelSize: TextStyle.body
                color: sheet.theme.palette.muted
            }
        }
        RowLayout {
            Layout.fillWidth: true
            visible: sheet.step === DevicePairingFlow.Naming
            spacing: 12
            PlainText {
                text: "Name"
                font.pixelSize: TextStyle.body
                color: sheet.theme.palette.ink
            }
            TextField {
                id: nameField
                objectName: "nameField"
                Layout.fillWidth: true
                text: screen.flow ? screen.flow.label : ""
                placeholderText: "Such as Kitchen iPad"
                placeholderTextColor: sheet.theme.palette.faint
                horizontalAlignment: TextInput.AlignRight
                color: sheet.theme.palette.ink
                font.pixelSize: TextStyle.body
                leftPadding: 12
                rightPadding: 12
                topPadding: 8
                bottomPadding: 8
                Accessible.name: "Name"
                background: Rectangle {
                    radius: 10
                    color: sheet.theme.palette.surface
                    border.width: 1
                    border.color: nameField.activeFocus ? sheet.theme.palette.accent : sheet.theme.palette.line
                }
                onTextEdited: if (screen.flow) screen.flow.label = text
                onAccepted: screen.submitName()
            }
        }

        PrimaryButton {
            objectName: "continueButton"
            Layout.alignment: Qt.AlignRight
            visible: sheet.step === DevicePairingFlow.Reading || sheet.step === DevicePairingFlow.Naming
            enabled: screen.canContinue
            theme: sheet.theme
            leftPadding: 18
            rightPadding: 18
            text: "Continue"
            Accessible.name: text
            onClicked: sheet.step === DevicePairingFlow.Reading ? screen.submitCode() : screen.submitName()
        }
        Notice {
            objectName: "problemNotice"
            Layout.fillWidth: true
            visible: (sheet.step === DevicePairingFlow.Reading || sheet.step === DevicePairingFlow.Naming)
                     && screen.flow !== null && screen.flow.problem !== ""
            theme: sheet.theme
            text: screen.flow ? screen.flow.problem : ""
            ok: false
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }

        // ---- claiming and finishing -----------------------------------------
        RowLayout {
            objectName: "progressRow"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 30
            visible: screen.progressText !== ""
            spacing: 8
            Accessible.role: Accessible.ProgressBar
            Accessible.name: screen.progressText
            Spinner {
                size: 16
                color: sheet.theme.palette.muted
                track: sheet.theme.palette.line
            }
            PlainText {
                text: screen.progressText
                font.pixelSize: TextStyle.body
                color: sheet.theme.palette.muted
            }
        }

        // ---- comparing ---------------------------------------------------------
        ColumnLayout {
            objectName: "pairingNumber"
            Layout.fillWidth: true
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            visible: sheet.step === DevicePairingFlow.Comparing
            spacing: 10
            PlainText {
                Layout.fillWidth: true
                text: screen.numberCaption
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: TextStyle.body
                color: sheet.theme.palette.ink
            }
            Text {
                textFormat: Text.PlainText
                objectName: "numberText"
                Layout.fillWidth: true
                text: screen.numberText
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 44
                font.weight: Font.DemiBold
                color: sheet.theme.palette.ink
                Accessible.role: Accessible.StaticText
                Accessible.name: screen.numberSpoken
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "countdownText"
            Layout.fillWidth: true
            visible: sheet.step === DevicePairingFlow.Comparing
            text: screen.countdown
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: TextStyle.footnote
            color: sheet.theme.palette.muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        // ---- failed and done ---------------------------------------------------
        Notice {
            objectName: "failedNotice"
            Layout.fillWidth: true
            visible: sheet.step === DevicePairingFlow.Failed
            theme: sheet.theme
            text: screen.flow ? screen.flow.failure : ""
            ok: false
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        PlainButton {
            objectName: "failedButton"
            Layout.alignment: Qt.AlignRight
            visible: sheet.step === DevicePairingFlow.Failed
            theme: sheet.theme
            leftPadding: 14
            rightPadding: 14
            text: screen.failedButtonTitle
            Accessible.name: text
            onClicked: screen.flow && screen.flow.unfinished ? screen.retryFinishing() : screen.enterNewCode()
        }
        Notice {
            objectName: "doneNotice"
            Layout.fillWidth: true
            visible: sheet.step === DevicePairingFlow.Done
            theme: sheet.theme
            text: screen.doneText
            ok: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        PlainText {
            objectName: "footer"
            Layout.fillWidth: true
            visible: text !== ""
            text: screen.footer
            wrapMode: Text.Wrap
            font.pixelSize: TextStyle.footnote
            color: sheet.theme.palette.muted
        }
    }
}
