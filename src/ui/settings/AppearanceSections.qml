import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The Appearance page: light or dark, the theme cards and the custom theme,
// fonts and text sizes, the agent list's runs-on line, the background
// picture and the panes' effects. Everything is the server's settings.
ColumnLayout {
    id: page
    objectName: "appearanceSections"
    required property Themed theme
    required property OstrelStore store
    readonly property AppearancePageModel logic: appearance

    spacing: 18

    AppearancePageModel {
        id: appearance
        store: page.store
        dark: page.theme.dark
    }

    component RowLabel: PlainText {
        font.pixelSize: TextStyle.body
        color: page.theme.palette.ink
    }
    component SizeRow: RowLayout {
        id: sizeRow
        required property fontSizeRow row
        required property int member
        Layout.fillWidth: true
        spacing: 4
        RowLabel {
            Layout.fillWidth: true
            text: sizeRow.row.title
        }
        BorderlessButton {
            objectName: sizeRow.objectName + "Decrease"
            theme: page.theme
            symbol: "minus"
            accessibleName: sizeRow.row.decreaseName
            enabled: sizeRow.row.canDecrease
            onClicked: appearance.stepSize(sizeRow.member, AppearancePageModel.Decrease)
        }
        PlainText {
            objectName: sizeRow.objectName + "Value"
            Layout.minimumWidth: 40
            horizontalAlignment: Text.AlignHCenter
            text: sizeRow.row.value
            font.pixelSize: TextStyle.body
            font.family: "monospace"
            color: page.theme.palette.ink
        }
        BorderlessButton {
            objectName: sizeRow.objectName + "Increase"
            theme: page.theme
            symbol: "plus"
            accessibleName: sizeRow.row.increaseName
            enabled: sizeRow.row.canIncrease
            onClicked: appearance.stepSize(sizeRow.member, AppearancePageModel.Increase)
        }
        BorderlessButton {
            objectName: sizeRow.objectName + "Reset"
            theme: page.theme
            text: "Reset"
            accessibleName: sizeRow.row.resetName
            enabled: sizeRow.row.canReset
            onClicked: appearance.stepSize(sizeRow.member, AppearancePageModel.Reset)
        }
    }

    SettingsSection {
        objectName: "appearanceSection"
        theme: page.theme
        enabled: appearance.sectionsEnabled
        SegmentedPicker {
            objectName: "appearance"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            theme: page.theme
            name: "Appearance"
            labels: ["System", "Light", "Dark"]
            symbols: ["circle.lefthalf.filled", "sun.max", "moon"]
            currentIndex: appearance.appearanceIndex
            onChosen: index => appearance.chooseAppearance(index)
        }
    }

    SettingsSection {
        objectName: "themeSection"
        theme: page.theme
        title: "Theme"
        footer: "The theme and light or dark mode also apply to the Workspace."
        enabled: appearance.sectionsEnabled
        GridLayout {
            id: grid
            objectName: "themeGrid"
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            columns: Math.max(1, Math.floor((width + 10) / (104 + 10)))
            columnSpacing: 10
            rowSpacing: 10
            Repeater {
                model: appearance.cards
                delegate: ThemeOption {
                    required property int index
                    required property themeCard modelData
                    objectName: "themeOption" + index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 104
                    theme: page.theme
                    option: modelData
                    onClicked: appearance.chooseTheme(index)
                }
            }
        }
        Loader {
            objectName: "customThemeHost"
            Layout.fillWidth: true
            active: appearance.customShown
            visible: active
            Layout.preferredHeight: item ? item.implicitHeight : 0
            sourceComponent: CustomThemeSettings {
                theme: page.theme
                store: page.store
            }
        }
    }

    SettingsSection {
        objectName: "fontSection"
        theme: page.theme
        title: "Font"
        enabled: appearance.sectionsEnabled
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            RowLabel {
                Layout.fillWidth: true
                text: "UI font"
            }
            SettingsComboBox {
                objectName: "uiFontPicker"
                theme: page.theme
                name: "UI font"
                entries: appearance.uiFonts
                families: appearance.uiFontFamilies
                currentIndex: appearance.uiFontIndex
                onActivated: index => {
                    appearance.chooseUIFont(index);
                    currentIndex = Qt.binding(() => appearance.uiFontIndex);
                }
            }
        }
        SizeRow {
            objectName: "agentsSize"
            row: appearance.agentsRow
            member: AppearancePageModel.Agents
        }
        SizeRow {
            objectName: "chatSize"
            row: appearance.chatRow
            member: AppearancePageModel.Chat
        }
        SettingsSwitch {
            objectName: "wrapCode"
            theme: page.theme
            label: "Wrap long lines in code blocks"
            value: appearance.wrapCode
            onSwitchedTo: on => appearance.setWrapCode(on)
        }
    }

    SettingsSection {
        objectName: "agentListSection"
        theme: page.theme
        title: "Agent list"
        footer: appearance.agentListFooter
        enabled: appearance.sectionsEnabled
        SettingsSwitch {
            objectName: "showRunsOn"
            theme: page.theme
            label: "Show provider and model in the agent list"
            value: appearance.showRunsOn
            enabled: appearance.showRunsOnEnabled
            onSwitchedTo: on => appearance.setShowRunsOn(on)
        }
    }

    SettingsSection {
        objectName: "backgroundSection"
        theme: page.theme
        title: "Background"
        footer: "One image behind the agent list, chat and Workspace. Each pane below covers it with its own tint, blur and glass."
        enabled: appearance.sectionsEnabled
        BackgroundImageSettings {
            theme: page.theme
            store: page.store
        }
    }
    SettingsSaveStatus {
        objectName: "appearanceStatus"
        Layout.leftMargin: 4
        theme: page.theme
        store: page.store
        fields: appearance.saveFields
    }

    SettingsSection {
        objectName: "panesSection"
        theme: page.theme
        title: "Panes"
        footer: appearance.panesFooter
        enabled: appearance.panesEnabled
        Repeater {
            model: 3
            delegate: PaneEffectsSettings {
                required property int index
                objectName: "paneEffects" + index
                theme: page.theme
                store: page.store
                pane: index
            }
        }
    }
}
