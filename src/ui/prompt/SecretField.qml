import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// A one-line field for a secret: masked until the eye button shows it, with
// the hints that keep input methods from learning or suggesting the value.
// The value is whatever the parent binds to `text`; edits come out through
// `edited`, Return through `returned`.
FieldBox {
    id: secret
    property PaneFont paneFont: TextStyle.base
    property string text
    property string placeholder
    property bool shown: false
    signal edited(string text)
    signal returned()

    Row {
        width: parent.width
        spacing: 6
        TextField {
            id: input
            objectName: "secretInput"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - eye.width - 6
            text: secret.text
            placeholderTextColor: secret.theme.palette.faint
            echoMode: secret.shown ? TextInput.Normal : TextInput.Password
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                              | (secret.shown ? 0 : Qt.ImhHiddenText)
            font.family: "monospace"
            font.pixelSize: secret.paneFont.callout
            color: secret.theme.palette.ink
            padding: 0
            background: null
            selectByMouse: true
            Accessible.name: secret.placeholder
            Accessible.passwordEdit: !secret.shown
            onTextEdited: secret.edited(text)
            onAccepted: secret.returned()
            PlainPlaceholder {
                target: input
                text: secret.placeholder
            }
        }
        AbstractButton {
            id: eye
            objectName: "secretEye"
            Accessible.onPressAction: {
                if (enabled)
                    clicked();
            }
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: PromptRules.secretToggleName(secret.shown)
            PlainToolTip {
                shown: parent.hovered
                text: PromptRules.secretToggleHelp(secret.shown)
            }
            onClicked: secret.shown = !secret.shown
            FocusRing {
                theme: secret.theme
                shown: parent.visualFocus
                controlRadius: 6
            }
            contentItem: Item {
                SymbolIcon {
                    anchors.centerIn: parent
                    symbol: PromptRules.secretToggleSymbol(secret.shown)
                    size: 13
                    color: secret.theme.palette.muted
                }
            }
        }
    }
}
