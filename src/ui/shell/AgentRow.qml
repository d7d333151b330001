import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// One agent in the rail: its dot, name, lead mark, harness tag and status
// line. A click opens its chat, a right click its menu, the button at its end
// its settings; dragged onto another row it takes that row's place. Tab
// reaches it: Return or Space opens its chat, the menu key its menu.
Item {
    id: row
    objectName: "agentRow"
    required property Item rail
    required property string agentId
    required property string name
    required property bool busy
    required property int dot
    required property string statusLine
    required property string harness
    required property string help
    required property bool lead
    required property bool selected
    readonly property Themed theme: rail.theme
    readonly property AppUI ui: rail.ui
    readonly property AgentRailState railState: rail.railState
    readonly property real scale: rail.paneFont.scale
    readonly property bool hovered: mouse.containsMouse || settings.hovered
    readonly property real padding: rail.drawer ? 10 : 7

    implicitHeight: content.implicitHeight + 2 * padding
    activeFocusOnTab: true
    Keys.onReturnPressed: railState.select(agentId, ui)
    Keys.onEnterPressed: railState.select(agentId, ui)
    Keys.onSpacePressed: railState.select(agentId, ui)
    Keys.onMenuPressed: menu.popup(row, 0, row.height)
    Accessible.role: Accessible.Button
    Accessible.name: statusLine !== "" ? name + ", " + statusLine : name
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onPressAction: railState.select(agentId, ui)

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: row.selected ? row.theme.palette.surface : (row.hovered ? row.theme.palette.hover : "transparent")
    }
    // Only Tab gives the row the focus; a click goes to its mouse area.
    FocusRing {
        theme: row.theme
        shown: row.activeFocus
        gap: 0
        controlRadius: 8
    }

    FontMetrics {
        id: nameMetrics
        font.pixelSize: (row.rail.drawer ? 15 : 14) * row.scale
        font.weight: Font.Medium
    }
    FontMetrics {
        id: statusMetrics
        font.pixelSize: (row.rail.drawer ? 13 : 12) * row.scale
    }

    RowLayout {
        id: content
        x: 8
        y: row.padding
        width: row.width - 8 - 38
        spacing: 10

        Item {
            implicitWidth: 14
            implicitHeight: 20
            StatusDot {
                objectName: "rowDot"
                anchors.centerIn: parent
                theme: row.theme
                dotState: row.dot
            }
        }
        // Every row is two lines high, with a status line or without.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.minimumHeight: nameMetrics.height + statusMetrics.height
            spacing: 0

            // Widths worked out from the row's own width, so nothing the
            // line holds can push it past the settings button: the lead mark
            // and the badge keep their size, the name takes what is left.
            Row {
                id: nameLine
                readonly property real room: Math.max(0, row.width - 8 - 38 - 24)
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                spacing: 5
                Text {
                    id: nameText
                    objectName: "rowName"
                    anchors.verticalCenter: parent.verticalCenter
                    // The text's own width is measured apart: an elided
                    // text's implicit width follows the width it was given.
                    width: Math.min(Math.ceil(nameMetrics.advanceWidth(row.name)) + 1,
                                    Math.max(0, nameLine.room - (row.lead ? leadMark.implicitWidth + nameLine.spacing : 0)
                                                - (badge.visible ? badge.width + nameLine.spacing : 0)))
                    text: row.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: nameMetrics.font
                    color: row.theme.palette.ink
                }
                LeadMark {
                    id: leadMark
                    objectName: "rowLeadMark"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.lead
                    theme: row.theme
                }
                Text {
                    id: badge
                    objectName: "rowHarness"
                    anchors.verticalCenter: parent.verticalCenter
                    // Whole, unless that leaves the name fewer than 40 points.
                    width: Math.min(implicitWidth, Math.max(0, nameLine.room - 40
                                                             - (row.lead ? leadMark.implicitWidth + nameLine.spacing : 0)
                                                             - nameLine.spacing))
                    visible: row.harness !== ""
                    text: row.harness
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    leftPadding: 4
                    rightPadding: 4
                    font.pixelSize: 11 * row.scale
                    color: row.theme.palette.muted
                    Rectangle {
                        anchors.fill: parent
                        radius: 4
                        color: "transparent"
                        border.width: 1
                        border.color: row.theme.palette.line
                    }
                }
            }
            Text {
                objectName: "rowStatus"
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                visible: row.statusLine !== ""
                text: row.statusLine
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: statusMetrics.font
                color: row.theme.palette.muted
            }
        }
    }

    MouseArea {
        id: mouse
        // A drag took place since the press: the release is no click.
        property bool dragged: false
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        drag.target: row.rail.ghost
        drag.axis: Drag.YAxis
        drag.threshold: 4
        preventStealing: drag.active
        onPressed: mouseEvent => {
            dragged = false;
            const at = mapToItem(row.rail, mouseEvent.x, mouseEvent.y);
            row.rail.ghost.x = at.x;
            row.rail.ghost.y = at.y;
        }
        onPositionChanged: {
            if (drag.active && !dragged) {
                dragged = true;
                row.railState.beginDrag(row.agentId);
            }
        }
        onReleased: {
            if (row.railState.dragging === "")
                return;
            row.rail.ghost.Drag.drop();
            row.railState.endDrag();
        }
        onCanceled: row.railState.endDrag()
        onClicked: mouseEvent => {
            if (dragged)
                return;
            if (mouseEvent.button === Qt.RightButton)
                menu.popup();
            else
                row.railState.select(row.agentId, row.ui);
        }
    }
    DropArea {
        anchors.fill: parent
        keys: ["text/plain"]
        onEntered: dragEvent => {
            if (!row.railState.acceptsDrop()) {
                dragEvent.accepted = false;
                return;
            }
            dragEvent.accept(Qt.MoveAction);
            row.railState.dragEntered(row.agentId);
        }
        onDropped: dropEvent => {
            if (!row.railState.acceptsDrop())
                return;
            dropEvent.accept(Qt.MoveAction);
            row.railState.endDrag();
        }
    }

    IconButton {
        id: settings
        objectName: "rowSettingsButton"
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        // Shown with the row under the pointer, chosen or in focus, and so
        // reached by Tab from the row.
        opacity: row.hovered || row.selected || row.activeFocus || activeFocus ? 1 : 0
        theme: row.theme
        systemImage: "slider.horizontal.3"
        label: row.name + " settings"
        size: 30
        iconSize: 15
        onClicked: row.ui.sheets.show(WindowSheets.SheetKind.Edit, row.agentId)
    }

    PlainToolTip {
        shown: mouse.containsMouse && row.help !== ""
        text: row.help
    }

    AgentMenu {
        id: menu
        theme: row.theme
        ui: row.ui
        railState: row.railState
        agentId: row.agentId
        name: row.name
        lead: row.lead
        busy: row.busy
    }
}
