import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The custom theme's editor under the theme cards: a base theme, the accent
// and the surface tint, all in a draft until "Save custom theme".
ColumnLayout {
    id: editor
    objectName: "customThemeSettings"
    required property Themed theme
    required property OstrelStore store
    readonly property CustomThemeModel logic: custom

    Layout.fillWidth: true
    spacing: 8

    CustomThemeModel {
        id: custom
        store: editor.store
    }

    component ColorRow: RowLayout {
        id: row
        property string title
        property color shown
        property bool isSet
        signal picked(color color)
        signal useBase()
        Layout.fillWidth: true
        spacing: 8
        PlainText {
            Layout.fillWidth: true
            text: row.title
            font.pixelSize: TextStyle.body
            color: editor.theme.palette.ink
        }
        ColorWell {
            objectName: row.objectName + "Well"
            theme: editor.theme
            title: row.title
            color: row.shown
            onPicked: c => row.picked(c)
        }
        BorderlessButton {
            objectName: row.objectName + "UseBase"
            theme: editor.theme
            text: "Use base"
            enabled: row.isSet
            onClicked: row.useBase()
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        PlainText {
            Layout.fillWidth: true
            text: "Base theme"
            font.pixelSize: TextStyle.body
            color: editor.theme.palette.ink
        }
        SettingsComboBox {
            objectName: "basePicker"
            theme: editor.theme
            name: "Base theme"
            entries: custom.bases
            currentIndex: custom.baseIndex
            onActivated: index => custom.chooseBase(index)
        }
    }
    ColorRow {
        objectName: "accent"
        title: "Accent"
        shown: custom.accentColor
        isSet: custom.accentSet
        onPicked: c => custom.pickAccent(c)
        onUseBase: custom.useBaseAccent()
    }
    ColorRow {
        objectName: "tint"
        title: "Surface tint"
        shown: custom.tintColor
        isSet: custom.tintSet
        onPicked: c => custom.pickTint(c)
        onUseBase: custom.useBaseTint()
    }
    SmallButton {
        objectName: "saveCustomTheme"
        theme: editor.theme
        text: "Save custom theme"
        enabled: custom.canSave
        onClicked: custom.save()
    }
}
