import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// A captioned box for a server address.
ColumnLayout {
    id: field
    required property Themed theme
    property string label
    property string placeholder
    property alias text: input.text
    signal edited(string text)
    signal submitted()

    spacing: 8

    PlainText {
        text: field.label
        font.pixelSize: TextStyle.footnote
        font.weight: Font.Medium
        color: field.theme.palette.muted
    }
    TextField {
        id: input
        objectName: "addressInput"
        Layout.fillWidth: true
        Accessible.name: field.label
        placeholderText: field.placeholder
        placeholderTextColor: field.theme.palette.faint
        color: field.theme.palette.ink
        selectionColor: field.theme.palette.accent
        selectedTextColor: field.theme.palette.accentInk
        font.pixelSize: TextStyle.body
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhUrlCharactersOnly
        leftPadding: 12
        rightPadding: 12
        topPadding: 10
        bottomPadding: 10
        background: Rectangle {
            radius: 10
            color: field.theme.palette.surface
            border.width: 1
            border.color: input.activeFocus ? field.theme.palette.accent : field.theme.palette.line
        }
        onTextEdited: field.edited(text)
        onAccepted: field.submitted()
    }
}
