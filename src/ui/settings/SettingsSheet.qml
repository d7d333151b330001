import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The settings sheet: a search field and the tab list on the left, the
// selected tab's page on the right. The open tab is the window's; closing the
// sheet sets it back to General. "/" goes to the search unless a text field
// has the focus; Escape empties the search, then closes.
Sheet {
    id: sheet
    objectName: "settingsSheet"
    required property AppUI ui
    required property OstrelStore store
    property Environments environments: null
    property LocalServerControl localServer: null
    property AppNotifications notifications: null
    property string environmentId
    readonly property SettingsSheetModel logic: sheetModel
    readonly property alias searchField: search
    readonly property alias tabList: list
    readonly property alias page: router

    width: 860
    height: 640
    padding: 0
    focus: true
    closePolicy: Popup.NoAutoClose
    onClosed: sheetModel.sheetClosed()

    background: Rectangle {
        radius: 12
        color: sheet.theme.palette.panel
        border.width: 1
        border.color: sheet.theme.palette.line
    }

    SettingsSheetModel {
        id: sheetModel
        tab: sheet.ui.sheets.settingsTabIndex
        onTabChosen: tab => sheet.ui.sheets.settingsTabIndex = tab
    }

    contentItem: FocusScope {
        focus: true
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Escape) {
                event.accepted = true;
                if (sheetModel.escape())
                    sheet.close();
                return;
            }
            // Text fields take "/" as text before it comes here.
            const outcome = sheetModel.slashKey(event.text, event.modifiers, false, sheet.store.recordingShortcut);
            if (outcome === 1)
                search.forceActiveFocus();
            event.accepted = outcome !== 0;
        }

        RowLayout {
            anchors.fill: parent
            spacing: 0

            ColumnLayout {
                Layout.preferredWidth: 200
                Layout.maximumWidth: 200
                Layout.fillHeight: true
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                Layout.bottomMargin: 8
                spacing: 2

                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 52
                    Rectangle {
                        id: searchBox
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 32
                        radius: 8
                        color: sheet.theme.palette.hover
                        opacity: search.activeFocus ? 1 : 0.6
                        border.width: search.activeFocus ? 1 : 0
                        border.color: Qt.rgba(sheet.theme.palette.accent.r, sheet.theme.palette.accent.g,
                                              sheet.theme.palette.accent.b, 0.6)
                    }
                    RowLayout {
                        anchors.fill: searchBox
                        anchors.leftMargin: 10
                        anchors.rightMargin: 10
                        spacing: 6
                        SymbolIcon {
                            symbol: "magnifyingglass"
                            size: 13
                            color: sheet.theme.palette.muted
                            Accessible.ignored: true
                        }
                        TextField {
                            id: search
                            objectName: "settingsSearch"
                            Layout.fillWidth: true
                            text: sheetModel.query
                            placeholderText: "Search"
                            placeholderTextColor: sheet.theme.palette.faint
                            color: sheet.theme.palette.ink
                            font.pixelSize: 13
                            padding: 0
                            background: Item {}
                            Accessible.name: "Search"
                            onTextChanged: sheetModel.query = text
                            onAccepted: sheetModel.submit()
                        }
                        IconButton {
                            objectName: "clearSearch"
                            visible: sheetModel.query !== ""
                            theme: sheet.theme
                            systemImage: "xmark.circle.fill"
                            label: "Clear the search"
                            size: 22
                            iconSize: 12
                            focusPolicy: Qt.NoFocus
                            onClicked: sheetModel.query = ""
                        }
                        Rectangle {
                            objectName: "slashHint"
                            visible: sheetModel.query === ""
                            implicitWidth: slashText.implicitWidth + 12
                            implicitHeight: slashText.implicitHeight + 2
                            radius: 5
                            color: sheet.theme.palette.surface
                            border.width: 1
                            border.color: sheet.theme.palette.line
                            Accessible.ignored: true
                            Text {
                                id: slashText
                                anchors.centerIn: parent
                                text: "/"
                                font.pixelSize: 11
                                color: sheet.theme.palette.muted
                            }
                        }
                    }
                }

                Control {
                    id: list
                    objectName: "settingsTabList"
                    Layout.fillWidth: true
                    visible: !sheetModel.nothingListed
                    focusPolicy: Qt.TabFocus
                    padding: 0
                    Accessible.role: Accessible.PageTabList
                    Accessible.name: "Settings"
                    onActiveFocusChanged: sheetModel.listFocusChanged(activeFocus, activeFocus
                        && (focusReason === Qt.TabFocusReason || focusReason === Qt.BacktabFocusReason))
                    Keys.onPressed: event => {
                        event.accepted = sheetModel.pressListKey(event.key);
                    }
                    contentItem: ColumnLayout {
                        spacing: 2
                        Repeater {
                            model: sheetModel.sections
                            delegate: ColumnLayout {
                                id: section
                                required property var modelData
                                Layout.fillWidth: true
                                spacing: 2
                                Text {
                                    objectName: "groupHeader"
                                    visible: section.modelData.header !== ""
                                    Layout.leftMargin: 10
                                    Layout.rightMargin: 10
                                    Layout.topMargin: 10
                                    Layout.bottomMargin: 2
                                    text: section.modelData.headerText
                                    textFormat: Text.PlainText
                                    font.pixelSize: 11
                                    font.weight: Font.DemiBold
                                    font.letterSpacing: 0.4
                                    color: sheet.theme.palette.faint
                                    Accessible.role: Accessible.Heading
                                    Accessible.name: section.modelData.header
                                }
                                Repeater {
                                    model: section.modelData.tabs
                                    delegate: SettingsTabRow {
                                        required property var modelData
                                        objectName: "tabRow" + modelData.tab
                                        theme: sheet.theme
                                        tab: modelData.tab
                                        title: modelData.title
                                        symbol: modelData.symbol
                                        selected: sheetModel.tab === modelData.tab
                                        focusRing: selected && list.activeFocus && sheetModel.keyed
                                        onClicked: sheetModel.clickTab(modelData.tab)
                                    }
                                }
                            }
                        }
                    }
                }
                PlainText {
                    objectName: "noMatch"
                    visible: sheetModel.nothingListed
                    Layout.leftMargin: 10
                    Layout.rightMargin: 10
                    Layout.topMargin: 7
                    Layout.bottomMargin: 7
                    text: "No settings match."
                    font.pixelSize: 12
                    color: sheet.theme.palette.muted
                }
                Item {
                    Layout.fillHeight: true
                }
            }

            Rectangle {
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                color: sheet.theme.palette.line
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 52
                    Layout.leftMargin: 20
                    Layout.rightMargin: 12
                    spacing: 8
                    PlainText {
                        text: "Settings"
                        font.pixelSize: 15
                        font.weight: Font.Medium
                        color: sheet.theme.palette.muted
                    }
                    Text {
                        text: "/"
                        font.pixelSize: 15
                        font.weight: Font.Medium
                        color: sheet.theme.palette.faint
                    }
                    PlainText {
                        objectName: "pageTitle"
                        Layout.fillWidth: true
                        text: sheetModel.title
                        font.pixelSize: 15
                        font.weight: Font.Medium
                        color: sheet.theme.palette.ink
                        Accessible.role: Accessible.Heading
                    }
                    IconButton {
                        objectName: "closeSettings"
                        theme: sheet.theme
                        systemImage: "xmark"
                        label: "Close"
                        size: 30
                        iconSize: 13
                        onClicked: sheet.close()
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    color: sheet.theme.palette.line
                }
                SettingsPage {
                    id: router
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    theme: sheet.theme
                    tab: sheetModel.tab
                    store: sheet.store
                    environments: sheet.environments
                    ui: sheet.ui
                    localServer: sheet.localServer
                    notifications: sheet.notifications
                    environmentId: sheet.environmentId
                    navigator: sheetModel
                }
            }
        }
    }
}
