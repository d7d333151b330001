import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// A prompt's typed-answer field: a framed text area that grows from one to
// six lines, or a secret field (`kind` of AnswerField: 1 plain, 2 secret).
// The text comes from the parent; edits go out through `edited`. Return
// sends through `returned` only when `returnSends`; otherwise it breaks the
// line.
Item {
    id: field
    required property Themed theme
    property PaneFont paneFont: TextStyle.base
    property int kind: 1
    property string text
    property string placeholder
    property string accessibleName
    property bool returnSends: false
    signal edited(string text)
    signal returned()

    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    Loader {
        id: loader
        width: field.width
        sourceComponent: field.kind === 2 ? secretField : plainField
    }
    Component {
        id: secretField
        SecretField {
            theme: field.theme
            paneFont: field.paneFont
            text: field.text
            placeholder: field.placeholder
            onEdited: (t) => field.edited(t)
            onReturned: if (field.returnSends) field.returned()
        }
    }
    Component {
        id: plainField
        FieldBox {
            theme: field.theme
            Flickable {
                id: flick
                width: parent.width
                readonly property real lineHeight: area.font.pixelSize * 1.3
                height: Math.min(area.implicitHeight, lineHeight * 6)
                contentHeight: area.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                TextArea.flickable: TextArea {
                    id: area
                    objectName: "answerArea"
                    text: field.text
                    placeholderTextColor: field.theme.palette.faint
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font.pixelSize: field.paneFont.callout
                    color: field.theme.palette.ink
                    padding: 0
                    background: null
                    selectByMouse: true
                    Accessible.name: field.accessibleName
                    onTextChanged: if (text !== field.text) field.edited(text)
                    PlainPlaceholder {
                        target: area
                        text: field.placeholder
                    }
                    Keys.onReturnPressed: (event) => {
                        if (field.returnSends && !(event.modifiers & Qt.ShiftModifier)) {
                            field.returned()
                            event.accepted = true
                        } else {
                            event.accepted = false
                        }
                    }
                }
            }
        }
    }
}
