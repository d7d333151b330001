import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The sheet that adds another server by its address and, optionally, a
// name. "Add" checks that a server answers there and selects it; the sheet
// closes when that succeeds and keeps what was typed when it fails.
Dialog {
    id: sheet
    objectName: "addEnvironmentView"
    required property Themed theme
    property Environments environments: null
    readonly property AddEnvironmentForm form: AddEnvironmentForm {
        environments: sheet.environments
        onFinished: sheet.close()
    }

    anchors.centerIn: parent
    width: Math.min(460, parent ? parent.width - 40 : 460)
    modal: true
    padding: 20
    title: form.title
    closePolicy: Popup.CloseOnEscape

    FocusReturn {
        popup: sheet
    }
    background: Rectangle {
        radius: 12
        color: sheet.theme.palette.panel
        border.width: 1
        border.color: sheet.theme.palette.line
    }
    header: PlainText {
        text: sheet.title
        padding: 20
        bottomPadding: 0
        font.pixelSize: TextStyle.headline
        font.weight: Font.DemiBold
        color: sheet.theme.palette.ink
        Accessible.role: Accessible.Heading
    }

    component Field: TextField {
        placeholderTextColor: sheet.theme.palette.faint
        color: sheet.theme.palette.ink
        selectionColor: sheet.theme.palette.accent
        selectedTextColor: sheet.theme.palette.accentInk
        font.pixelSize: TextStyle.body
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        background: Rectangle {
            radius: 7
            color: sheet.theme.palette.surface
            border.width: 1
            border.color: sheet.theme.palette.line
        }
    }

    contentItem: ColumnLayout {
        spacing: 10

        // Labels in one column, so both fields start at one place.
        GridLayout {
            objectName: "fieldsGrid"
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 12
            rowSpacing: 10
            PlainText {
                text: "Address"
                font.pixelSize: TextStyle.body
                color: sheet.theme.palette.ink
            }
            Field {
                id: address
                objectName: "addressField"
                Layout.fillWidth: true
                Accessible.name: "Address"
                placeholderText: sheet.form.addressPlaceholder
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhUrlCharactersOnly
                focus: true
                onTextEdited: sheet.form.address = text
                onAccepted: sheet.form.add()
            }
            PlainText {
                text: "Name"
                font.pixelSize: TextStyle.body
                color: sheet.theme.palette.ink
            }
            Field {
                objectName: "nameField"
                Layout.fillWidth: true
                Accessible.name: "Name"
                placeholderText: "Optional, such as Studio PC"
                onTextEdited: sheet.form.name = text
            }
        }
        PlainText {
            Layout.fillWidth: true
            text: sheet.form.footer
            wrapMode: Text.Wrap
            font.pixelSize: TextStyle.footnote
            color: sheet.theme.palette.muted
        }
        RowLayout {
            objectName: "connectingRow"
            visible: sheet.form.busy
            spacing: 8
            Spinner {
                size: 14
                color: sheet.theme.palette.muted
                track: sheet.theme.palette.line
            }
            PlainText {
                text: "Connecting…"
                font.pixelSize: TextStyle.body
                color: sheet.theme.palette.muted
            }
        }
        Notice {
            objectName: "addError"
            Layout.fillWidth: true
            visible: !sheet.form.busy && sheet.form.error !== ""
            theme: sheet.theme
            text: sheet.form.error
            ok: false
        }
        RowLayout {
            Layout.topMargin: 6
            Layout.alignment: Qt.AlignRight
            spacing: 8
            PlainButton {
                objectName: "cancelAddButton"
                theme: sheet.theme
                leftPadding: 14
                rightPadding: 14
                text: "Cancel"
                onClicked: sheet.close()
            }
            PrimaryButton {
                objectName: "addButton"
                theme: sheet.theme
                enabled: sheet.form.canAdd
                text: "Add"
                onClicked: sheet.form.add()
            }
        }
    }
}
