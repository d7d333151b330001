import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// A labelled text field of the agent sheet: the label leading, the field
// trailing with its text aligned to the trailing edge. A secret field masks
// what is typed and is never filled from the draft.
RowLayout {
    id: row
    required property Themed theme
    property string label
    property string prompt
    property string value
    property bool secret: false
    property alias field: input
    signal edited(string text)

    Layout.fillWidth: true
    spacing: 10

    Text {
        text: row.label
        textFormat: Text.PlainText
        font.pixelSize: TextStyle.body
        color: row.theme.palette.ink
        Accessible.ignored: true
    }
    TextField {
        id: input
        Layout.fillWidth: true
        text: row.secret ? "" : row.value
        placeholderText: row.prompt
        placeholderTextColor: row.theme.palette.faint
        echoMode: row.secret ? TextInput.Password : TextInput.Normal
        horizontalAlignment: TextInput.AlignRight
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | (row.secret ? Qt.ImhSensitiveData : 0)
        font.pixelSize: TextStyle.body
        color: row.theme.palette.ink
        background: Item {}
        Accessible.role: Accessible.EditableText
        Accessible.name: row.label
        Accessible.description: row.prompt
        onTextEdited: row.edited(text)
    }
}
