import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// One pane's group of the Panes section, collapsed at first: its tint, the
// tint's opacity, the blur, the frosted glass and Reset, then the pane's own
// save status. Every change shows at once and is saved after a short quiet.
ColumnLayout {
    id: group
    required property Themed theme
    required property OstrelStore store
    required property int pane
    property bool expanded: false
    readonly property PaneEffectsModel logic: effects

    Layout.fillWidth: true
    spacing: 6

    PaneEffectsModel {
        id: effects
        services: Services
        store: group.store
        pane: group.pane
        palette: group.theme.palette
    }

    component SliderRow: RowLayout {
        id: sliderRow
        property string title
        property int value
        property int to
        property string valueText
        signal moved(real position)
        Layout.fillWidth: true
        spacing: 8
        PlainText {
            Layout.preferredWidth: 130
            text: sliderRow.title
            font.pixelSize: TextStyle.body
            color: group.theme.palette.ink
        }
        Slider {
            id: slider
            objectName: sliderRow.objectName + "Slider"
            Layout.fillWidth: true
            from: 0
            to: sliderRow.to
            stepSize: 1
            snapMode: Slider.SnapAlways
            value: sliderRow.value
            Accessible.role: Accessible.Slider
            Accessible.name: sliderRow.title
            Accessible.description: sliderRow.valueText
            onMoved: {
                sliderRow.moved(value);
                value = Qt.binding(() => sliderRow.value);
            }
            background: Rectangle {
                x: slider.leftPadding
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                width: slider.availableWidth
                height: 4
                radius: 2
                color: group.theme.palette.line
                Rectangle {
                    width: slider.visualPosition * parent.width
                    height: parent.height
                    radius: 2
                    color: group.theme.palette.accent
                }
            }
            handle: Rectangle {
                x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                width: 16
                height: 16
                radius: 8
                color: "white"
                border.width: 1
                border.color: group.theme.palette.line
                FocusRing {
                    theme: group.theme
                    shown: slider.visualFocus
                    gap: 0
                    controlRadius: 8
                }
            }
        }
        Text {
            objectName: sliderRow.objectName + "Value"
            Layout.preferredWidth: 52
            horizontalAlignment: Text.AlignRight
            text: sliderRow.valueText
            textFormat: Text.PlainText
            font.pixelSize: TextStyle.body
            font.family: "monospace"
            color: group.theme.palette.muted
            Accessible.ignored: true
        }
    }

    Button {
        id: disclosure
        objectName: "paneDisclosure"
        Layout.fillWidth: true
        padding: 0
        topPadding: 6
        bottomPadding: 6
        Accessible.role: Accessible.Button
        Accessible.name: effects.title
        Accessible.description: group.expanded ? "Expanded" : "Collapsed"
        onClicked: group.expanded = !group.expanded
        background: Rectangle {
            color: disclosure.hovered ? group.theme.palette.hover : "transparent"
            radius: 6
            FocusRing {
                theme: group.theme
                shown: disclosure.visualFocus
                gap: 0
                controlRadius: 6
            }
        }
        contentItem: RowLayout {
            spacing: 6
            SymbolIcon {
                symbol: group.expanded ? "chevron.down" : "chevron.right"
                size: 11
                color: group.theme.palette.muted
            }
            Text {
                Layout.fillWidth: true
                text: effects.title
                textFormat: Text.PlainText
                font.pixelSize: TextStyle.body
                color: group.theme.palette.ink
            }
        }
    }

    ColumnLayout {
        objectName: "paneContent"
        visible: group.expanded
        Layout.fillWidth: true
        Layout.leftMargin: 18
        spacing: 6

        RowLayout {
            spacing: 8
            PlainText {
                Layout.preferredWidth: 130
                text: "Tint"
                font.pixelSize: TextStyle.body
                color: group.theme.palette.ink
            }
            ColorWell {
                objectName: "tintWell"
                theme: group.theme
                title: "Tint"
                color: effects.well
                onPicked: c => effects.pickTint(c)
            }
            BorderlessButton {
                objectName: "useTheme"
                theme: group.theme
                text: "Use theme"
                enabled: effects.tintSet
                onClicked: effects.useTheme()
            }
        }
        SliderRow {
            objectName: "opacity"
            title: "Tint opacity"
            value: effects.opacity
            to: 100
            valueText: effects.opacityText
            onMoved: position => effects.setOpacity(position)
        }
        SliderRow {
            objectName: "blur"
            title: "Background blur"
            value: effects.blur
            to: 32
            valueText: effects.blurText
            onMoved: position => effects.setBlur(position)
        }
        SettingsSwitch {
            objectName: "glass"
            theme: group.theme
            label: "Frosted glass"
            value: effects.glass
            onSwitchedTo: on => effects.setGlass(on)
        }
        BorderlessButton {
            objectName: "resetPane"
            theme: group.theme
            text: "Reset"
            enabled: effects.canReset
            onClicked: effects.reset()
        }
        SettingsSaveStatus {
            theme: group.theme
            store: group.store
            fields: [effects.saveField]
            quiet: true
        }
    }
}
