import QtQuick
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The narrow layout's bar above its one pane: the selected agent, which opens
// the agent rail, and the switch between the chat and the Workspace. A badge
// on the menu icon says that another agent needs attention.
Item {
    id: bar
    required property Themed theme
    required property AppUI ui
    property OstrelStore store: null
    readonly property TopBarState shown: shownState

    implicitHeight: row.implicitHeight + 12

    TopBarState {
        id: shownState
        store: bar.store
        width: bar.width
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 8

        PressedButton {
            id: agentsButton
            objectName: "agentsButton"
            Layout.fillWidth: true
            theme: bar.theme
            cornerRadius: 10
            implicitHeight: 40
            leftPadding: 8
            rightPadding: 10
            Accessible.name: shownState.accessibleLabel
            onClicked: bar.ui.layout.railOpen = true

            contentItem: RowLayout {
                spacing: 8

                Item {
                    objectName: "menuIcon"
                    Layout.rightMargin: 2
                    implicitWidth: 17
                    implicitHeight: 17
                    SymbolIcon {
                        anchors.fill: parent
                        symbol: "line.3.horizontal"
                        size: 17
                        color: bar.theme.palette.muted
                    }
                    // The badge: an accent dot ringed in the panel's colour,
                    // a little off the top-right corner.
                    Rectangle {
                        objectName: "badge"
                        visible: shownState.badge
                        width: 13
                        height: 13
                        radius: 6.5
                        x: parent.width - 9 + 4 - 2
                        y: -3 - 2
                        color: bar.theme.palette.accent
                        border.width: 2
                        border.color: bar.theme.palette.panel
                    }
                }
                StatusDot {
                    objectName: "agentDot"
                    visible: shownState.hasAgent
                    theme: bar.theme
                    dotState: shownState.dotState
                }
                Text {
                    objectName: "agentName"
                    text: shownState.hasAgent ? shownState.agentName : "Agents"
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: bar.theme.palette.ink
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.maximumWidth: Math.max(40, agentsButton.availableWidth - 140)
                }
                LeadMark {
                    objectName: "leadMark"
                    visible: shownState.hasAgent && shownState.lead
                    theme: bar.theme
                }
                Text {
                    objectName: "stateText"
                    visible: shownState.stateText !== ""
                    text: shownState.stateText
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: bar.theme.palette.muted
                    maximumLineCount: 1
                }
                Item {
                    Layout.fillWidth: true
                }
            }
        }

        ViewSwitch {
            objectName: "viewSwitch"
            theme: bar.theme
            ui: bar.ui
            labels: shownState.labels
        }
    }
}
