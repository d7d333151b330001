import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// A colour well without an opacity control: the button shows `color`; it
// opens a small chooser of swatches and a hex field, and each colour chosen
// there is reported by `picked(color)`. The well shows whatever `color` is
// bound to, never a colour of its own.
Button {
    id: well
    required property Themed theme
    property color color
    property string title
    signal picked(color color)

    implicitWidth: 44
    implicitHeight: 24
    padding: 0
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: hexOf(color)
    onClicked: chooser.open()

    function hexOf(c) {
        const part = v => ("0" + Math.round(Math.max(0, Math.min(1, v)) * 255).toString(16)).slice(-2);
        return "#" + part(c.r) + part(c.g) + part(c.b);
    }

    background: Rectangle {
        radius: 6
        color: well.theme.palette.surface
        border.width: 1
        border.color: well.theme.palette.line
        FocusRing {
            theme: well.theme
            shown: well.visualFocus
            gap: 0
            controlRadius: 6
        }
        opacity: well.enabled ? 1 : 0.5
        Rectangle {
            anchors.fill: parent
            anchors.margins: 3
            radius: 4
            color: well.color
        }
    }

    Popup {
        id: chooser
        objectName: "colorChooser"
        y: well.height + 4
        padding: 10
        modal: false
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onOpened: hexField.text = well.hexOf(well.color)
        background: Rectangle {
            radius: 8
            color: well.theme.palette.panel
            border.width: 1
            border.color: well.theme.palette.line
        }
        contentItem: ColumnLayout {
            spacing: 8
            Text {
                text: well.title
                textFormat: Text.PlainText
                font.pixelSize: TextStyle.footnote
                font.weight: Font.DemiBold
                color: well.theme.palette.ink
            }
            Grid {
                columns: 8
                spacing: 4
                Repeater {
                    model: ["#1f1f1f", "#6b6b6b", "#b0b0b0", "#f4f4f4", "#2f6f4f", "#3f8f5f", "#1f5f8f", "#3f7fbf",
                            "#b5532a", "#e07a3f", "#7a3f8f", "#a65fbf", "#b33a3a", "#d9a521", "#2a9d8f", "#ffffff"]
                    delegate: Button {
                        id: swatch
                        required property string modelData
                        implicitWidth: 22
                        implicitHeight: 22
                        padding: 0
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData
                        onClicked: {
                            well.picked(modelData);
                            chooser.close();
                        }
                        background: Rectangle {
                            radius: 4
                            color: swatch.modelData
                            border.width: 1
                            border.color: well.theme.palette.lineSoft
                            FocusRing {
                                theme: well.theme
                                shown: swatch.visualFocus
                                gap: 0
                                controlRadius: 4
                            }
                        }
                    }
                }
            }
            RowLayout {
                spacing: 6
                TextField {
                    id: hexField
                    objectName: "hexField"
                    Layout.preferredWidth: 110
                    font.family: "monospace"
                    font.pixelSize: TextStyle.callout
                    color: well.theme.palette.ink
                    maximumLength: 7
                    validator: RegularExpressionValidator {
                        regularExpression: /#?[0-9a-fA-F]{0,6}/
                    }
                    Accessible.role: Accessible.EditableText
                    Accessible.name: well.title + " hex value"
                    onAccepted: use.clicked()
                    background: Rectangle {
                        radius: 6
                        color: well.theme.palette.surface
                        border.width: hexField.activeFocus ? 2 : 1
                        border.color: hexField.activeFocus ? well.theme.palette.accent : well.theme.palette.line
                    }
                }
                SmallButton {
                    id: use
                    theme: well.theme
                    text: "Use"
                    enabled: /^#?[0-9a-fA-F]{6}$/.test(hexField.text)
                    onClicked: {
                        const text = hexField.text.startsWith("#") ? hexField.text : "#" + hexField.text;
                        well.picked(text);
                        chooser.close();
                    }
                }
            }
        }
    }
}
