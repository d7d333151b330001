import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// One theme card: a miniature window drawn in the theme's colours, its
// name under it and a checkmark when it is the current theme. The swatch
// comes from the card's preview palette; the border and the name from the
// app's own.
Button {
    id: card
    required property Themed theme
    required property themeCard option
    readonly property themePalette p: option.preview

    padding: 0
    Accessible.role: Accessible.RadioButton
    Accessible.name: option.title
    Accessible.checkable: true
    Accessible.checked: option.selected

    background: Item {}
    contentItem: ColumnLayout {
        spacing: 6
        Item {
            objectName: "swatch"
            Layout.fillWidth: true
            implicitHeight: 52
            Rectangle {
                id: clip
                anchors.fill: parent
                radius: 8
                clip: true
                color: card.p.bg
                layer.enabled: true
                RowLayout {
                    anchors.fill: parent
                    spacing: 0
                    Rectangle {
                        Layout.fillHeight: true
                        implicitWidth: railColumn.implicitWidth + 12
                        color: card.p.rail
                        Column {
                            id: railColumn
                            x: 6
                            y: 6
                            spacing: 4
                            Rectangle { width: 12; height: 4; radius: 2; color: card.p.accent }
                            Rectangle { width: 16; height: 4; radius: 2; color: card.p.faint }
                            Rectangle { width: 16; height: 4; radius: 2; color: card.p.faint }
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        color: card.p.panel
                        Rectangle {
                            x: parent.width - width - 6
                            y: 6
                            width: 22
                            height: 8
                            radius: 4
                            color: card.p.accentWash
                        }
                        Rectangle {
                            x: 6
                            y: 18
                            width: 26
                            height: 4
                            radius: 2
                            color: card.p.faint
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        color: card.p.bg
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: 6
                            radius: 3
                            color: card.p.surface
                        }
                    }
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: "transparent"
                border.width: card.option.selected ? 2 : 1
                border.color: card.option.selected ? card.theme.palette.accent : card.theme.palette.line
                FocusRing {
                    theme: card.theme
                    shown: card.visualFocus
                    gap: 0
                    controlRadius: 8
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 4
            Text {
                objectName: "themeName"
                text: card.option.title
                textFormat: Text.PlainText
                font.pixelSize: TextStyle.footnote
                font.weight: card.option.selected ? Font.DemiBold : Font.Normal
                color: card.theme.palette.ink
            }
            SymbolIcon {
                objectName: "checkmark"
                visible: card.option.selected
                symbol: "checkmark"
                size: 10
                color: card.theme.palette.ink
            }
        }
    }
}
