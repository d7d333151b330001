pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// The command palette (and, with `switcher`, the environment switcher): a
// search field over the ranked entries, floating over the dimmed window.
// Typing ranks the list, Up and Down move the highlight, Return or a click
// runs the entry after the palette has closed, Escape or a click outside
// closes it.
Item {
    id: paletteView
    objectName: "commandPalette"
    required property Themed theme
    required property AppUI ui
    required property OstrelStore store
    required property Environments environments
    property bool switcher: false
    readonly property CommandPaletteModel model: paletteModel
    readonly property alias field: searchField

    anchors.fill: parent

    CommandPaletteModel {
        id: paletteModel
        store: paletteView.store
        ui: paletteView.ui
        environments: paletteView.environments
        switcher: paletteView.switcher
        offersUpdateCheck: true
        updateVersion: AppUpdater.availableVersion
        onCheckForUpdatesRequested: {
            if (AppUpdater.canCheckForUpdates) {
                AppUpdater.checkNow();
                return;
            }
            paletteModel.openUpdatesSettings();
        }
    }

    // The dimmed window; a click on it closes.
    Rectangle {
        objectName: "paletteDim"
        anchors.fill: parent
        color: "#000000"
        opacity: 0.28
        Accessible.ignored: true
        MouseArea {
            anchors.fill: parent
            onClicked: paletteModel.close()
        }
    }

    CardShadow {
        objectName: "paletteShadow"
        card: panel
        blur: 24
        offsetY: 8
        strength: 0.22
        cornerRadius: 14
        // Fine steps over the wide blur.
        rings: 12
    }
    Rectangle {
        id: panel
        objectName: "palettePanel"
        // What the column would take with the whole list shown; the panel
        // stops short of that where the window or its cap ends it, and the
        // list scrolls in what is left.
        readonly property real fixedHeight: searchRow.height + 1 + (noMatch.visible ? noMatch.height : 0)
        readonly property real contentHeight: fixedHeight + (list.visible ? list.contentHeight + 12 : 0)
        readonly property rect frame: paletteModel.panelFrame(paletteView.width, paletteView.height, contentHeight)
        x: frame.x
        y: frame.y
        width: frame.width
        height: frame.height
        radius: 14
        color: paletteView.theme.palette.panel
        border.width: 1
        border.color: paletteView.theme.palette.line
        clip: true
        Accessible.role: Accessible.Dialog
        Accessible.name: paletteModel.accessibleName

        // Keeps clicks inside the panel from reaching the dimmed layer.
        MouseArea {
            anchors.fill: parent
        }

        Column {
            id: column
            width: parent.width

            Item {
                id: searchRow
                width: parent.width
                height: searchField.implicitHeight + 26
                SymbolIcon {
                    id: glass
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "magnifyingglass"
                    size: 16
                    color: paletteView.theme.palette.muted
                }
                TextField {
                    id: searchField
                    objectName: "paletteField"
                    anchors.left: glass.right
                    anchors.leftMargin: 10
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    placeholderText: paletteModel.prompt
                    placeholderTextColor: paletteView.theme.palette.faint
                    color: paletteView.theme.palette.ink
                    font.pixelSize: 19
                    background: Item {}
                    padding: 0
                    focus: true
                    inputMethodHints: Qt.ImhNoPredictiveText
                    Accessible.name: paletteModel.prompt
                    onTextEdited: paletteModel.query = text
                    Keys.onUpPressed: paletteModel.move(-1)
                    Keys.onDownPressed: paletteModel.move(1)
                    Keys.onReturnPressed: paletteModel.chooseActive()
                    Keys.onEnterPressed: paletteModel.chooseActive()
                    Keys.onEscapePressed: paletteModel.close()
                    Component.onCompleted: forceActiveFocus()
                }
            }
            Rectangle {
                width: parent.width
                height: 1
                color: paletteView.theme.palette.line
            }
            // Inside the list's own inset of 6.
            Item {
                id: noMatch
                visible: paletteModel.noMatchText !== ""
                width: parent.width
                height: noMatchText.implicitHeight + 12
                PlainText {
                    id: noMatchText
                    objectName: "paletteNoMatch"
                    x: 6
                    y: 6
                    width: parent.width - 12
                    padding: 14
                    text: paletteModel.noMatchText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: paletteView.theme.palette.muted
                    font.pixelSize: 14
                }
            }
            ListView {
                id: list
                objectName: "paletteList"
                width: parent.width
                height: Math.max(0, panel.height - panel.fixedHeight)
                visible: paletteModel.count > 0
                topMargin: 6
                bottomMargin: 6
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: paletteModel
                currentIndex: paletteModel.active < paletteModel.count ? paletteModel.active : -1
                highlightMoveDuration: 0
                ScrollBar.vertical: ScrollBar {}
                delegate: Column {
                    id: row
                    required property int index
                    required property string label
                    required property string detail
                    required property string shortcut
                    required property string heading
                    readonly property bool highlighted: paletteModel.active === index
                    width: ListView.view.width

                    PlainText {
                        visible: row.heading !== ""
                        leftPadding: 16
                        topPadding: 10
                        bottomPadding: 3
                        text: row.heading
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: paletteView.theme.palette.faint
                        Accessible.role: Accessible.Heading
                    }
                    Rectangle {
                        objectName: "paletteRow"
                        x: 6
                        width: parent.width - 12
                        height: Math.max(labelText.implicitHeight, chip.height) + 14
                        radius: 8
                        color: row.highlighted ? paletteView.theme.palette.accentWash : "transparent"
                        Accessible.role: Accessible.Button
                        Accessible.name: row.detail !== "" ? row.label + ", " + row.detail : row.label
                        Accessible.selected: row.highlighted
                        Accessible.onPressAction: paletteModel.choose(row.index)

                        Text {
                            id: labelText
                            anchors.left: parent.left
                            anchors.leftMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, parent.width - 20 - (chip.visible ? chip.width + 8 : 0))
                            text: row.label
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pixelSize: 14
                            color: paletteView.theme.palette.ink
                        }
                        Text {
                            anchors.left: labelText.right
                            anchors.leftMargin: 10
                            anchors.right: chip.visible ? chip.left : parent.right
                            anchors.rightMargin: chip.visible ? 8 : 10
                            anchors.verticalCenter: parent.verticalCenter
                            visible: row.detail !== ""
                            text: row.detail
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pixelSize: 12
                            color: paletteView.theme.palette.muted
                        }
                        Rectangle {
                            id: chip
                            anchors.right: parent.right
                            anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            visible: row.shortcut !== ""
                            width: chipText.implicitWidth + 12
                            height: chipText.implicitHeight + 2
                            radius: 5
                            color: paletteView.theme.palette.surface
                            border.width: 1
                            border.color: paletteView.theme.palette.line
                            Text {
                                id: chipText
                                anchors.centerIn: parent
                                text: row.shortcut
                                textFormat: Text.PlainText
                                font.pixelSize: 11
                                color: paletteView.theme.palette.muted
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            hoverEnabled: true
                            onEntered: paletteModel.active = row.index
                            onClicked: paletteModel.choose(row.index)
                        }
                    }
                }
                onCurrentIndexChanged: if (currentIndex >= 0) positionViewAtIndex(currentIndex, ListView.Contain)
            }
        }
    }
}
