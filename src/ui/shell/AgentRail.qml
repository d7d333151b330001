pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The column of agents: the environment switcher, one row per agent in the
// store's order, the "Add agent" row, in the drawer the Workspace tools, and
// the settings and usage buttons. Rows reorder by dragging one onto another.
Item {
    id: rail
    objectName: "agentRail"
    required property Themed theme
    required property AppUI ui
    property OstrelStore store: null
    property ScreenState screenState: null
    // The narrow layout's drawer: a close button, taller rows, larger type
    // and the Workspace tools.
    property bool drawer: false
    // Room left at the top for the window bar.
    property real topSpace: 0
    readonly property AgentRailState railState: AgentRailState {
        store: rail.store
    }
    readonly property PaneFont paneFont: PaneFont {
        scale: rail.store ? rail.store.server.settings.fontSizes.agents / 100 : 1
    }
    // What a row drags: the drop targets of the other rows see it pass.
    readonly property Item ghost: dragGhost

    Accessible.role: Accessible.Pane
    Accessible.name: "Agents"

    component SectionTitle: Text {
        Layout.leftMargin: 8
        Layout.rightMargin: 8
        Layout.bottomMargin: 6
        textFormat: Text.PlainText
        font.pixelSize: 11 * rail.paneFont.scale
        font.weight: Font.DemiBold
        font.letterSpacing: 0.66
        font.capitalization: Font.AllUppercase
        // The header is small: it reads at 4.5:1 on the rail, whatever the theme.
        color: ControlLooks.legible(rail.theme.palette.faint, rail.theme.palette.rail, 4.5)
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    PaneBackground {
        anchors.fill: parent
        theme: rail.theme
        store: rail.store
        pane: PaneStyle.Agents
    }
    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: rail.theme.palette.line
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 14 + rail.topSpace
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.bottomMargin: 12
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.topMargin: 2
            Layout.bottomMargin: rail.drawer ? 12 : 16
            spacing: 8

            EnvironmentSwitcher {
                Layout.fillWidth: true
                theme: rail.theme
                ui: rail.ui
                store: rail.store
                railState: rail.railState
                screenState: rail.screenState
                scale: rail.paneFont.scale
            }
            IconButton {
                objectName: "closeRailButton"
                visible: rail.drawer
                theme: rail.theme
                systemImage: "xmark"
                label: "Close the agent list"
                size: 30
                iconSize: 16
                onClicked: rail.ui.layout.railOpen = false
            }
        }

        SectionTitle {
            text: "Agents"
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: list.height
            clip: true
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: list
                objectName: "agentList"
                width: scroller.width
                padding: 1
                spacing: 2
                // A reordered row slides to its new place.
                move: Transition {
                    enabled: !rail.theme.reduceMotion
                    NumberAnimation {
                        properties: "y"
                        duration: 150
                        easing.type: Easing.InOutQuad
                    }
                }

                Repeater {
                    id: rows
                    objectName: "agentRows"
                    model: rail.railState.rows
                    delegate: AgentRow {
                        width: list.width - 2
                        rail: rail
                    }
                }
                PlainText {
                    objectName: "noAgentsText"
                    visible: rows.count === 0
                    width: list.width - 2
                    leftPadding: 8
                    rightPadding: 8
                    text: "No agents yet. Add one to start a chat."
                    wrapMode: Text.Wrap
                    font.pixelSize: 12 * rail.paneFont.scale
                    color: rail.theme.palette.muted
                }
                Button {
                    id: addRow
                    objectName: "addAgentRow"
                    Accessible.onPressAction: {
                        if (enabled)
                            clicked();
                    }
                    readonly property bool active: hovered || down
                    width: list.width - 2
                    hoverEnabled: true
                    leftPadding: 8
                    rightPadding: 8
                    topPadding: rail.drawer ? 10 : 7
                    bottomPadding: rail.drawer ? 10 : 7
                    Accessible.name: "Add an agent"
                    onClicked: rail.ui.sheets.show(WindowSheets.SheetKind.Connect)
                    FocusRing {
                        theme: rail.theme
                        shown: addRow.visualFocus
                        controlRadius: 8
                    }

                    contentItem: RowLayout {
                        spacing: 10
                        Item {
                            implicitWidth: 14
                            implicitHeight: 20
                            SymbolIcon {
                                anchors.centerIn: parent
                                symbol: "plus"
                                size: 13
                                color: addLabel.color
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            id: addLabel
                            Layout.fillWidth: true
                            text: "Add agent"
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pixelSize: (rail.drawer ? 15 : 14) * rail.paneFont.scale
                            color: addRow.active ? rail.theme.palette.ink : rail.theme.palette.muted
                        }
                    }
                    background: Rectangle {
                        radius: 8
                        color: addRow.active ? rail.theme.palette.hover : "transparent"
                    }
                }
            }
        }

        SectionTitle {
            visible: rail.drawer
            Layout.topMargin: 12
            text: "Workspace"
        }
        WorkspaceTools {
            visible: rail.drawer
            Layout.leftMargin: 2
            Layout.rightMargin: 2
            theme: rail.theme
            ui: rail.ui
            store: rail.store
            size: 30
        }
        UpdatePill {
            Layout.fillWidth: true
            theme: rail.theme
            ui: rail.ui
            store: rail.store
            environments: rail.screenState ? rail.screenState.source : null
            scale: rail.paneFont.scale
        }

        RowLayout {
            Layout.topMargin: 10
            Layout.leftMargin: -2
            spacing: 6
            IconButton {
                objectName: "settingsButton"
                theme: rail.theme
                systemImage: "gearshape"
                label: "Settings"
                size: 36
                iconSize: 16
                onClicked: rail.ui.sheets.show(WindowSheets.SheetKind.Settings)
            }
            IconButton {
                objectName: "usageButton"
                theme: rail.theme
                systemImage: "gauge.medium"
                label: "Usage limits"
                size: 36
                iconSize: 16
                onClicked: rail.ui.sheets.show(WindowSheets.SheetKind.Usage)
            }
            Item {
                Layout.fillWidth: true
            }
        }
    }

    // Follows the pointer while a row is dragged; the rows' drop targets see
    // it enter them.
    Item {
        id: dragGhost
        width: 1
        height: 1
        Drag.active: rail.railState.dragging !== ""
        Drag.keys: ["text/plain"]
        Drag.mimeData: ({
                "text/plain": rail.railState.dragging
            })
        Drag.supportedActions: Qt.MoveAction
        Drag.proposedAction: Qt.MoveAction
    }
}
