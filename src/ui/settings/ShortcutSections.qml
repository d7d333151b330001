import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The Shortcuts page: every action with its keys, a key cap to record new
// ones, and resets. What each row shows is decided by ShortcutSettingsModel.
ColumnLayout {
    id: page
    objectName: "shortcutSections"
    required property Themed theme
    required property OstrelStore store
    property Environments environments: null
    readonly property ShortcutSettingsModel logic: shortcuts

    spacing: 18

    ShortcutSettingsModel {
        id: shortcuts
        store: page.store
        environments: page.environments
    }
    Component.onDestruction: shortcuts.pageGone()

    component KeyCap: Rectangle {
        id: cap
        required property var row
        objectName: "keyCap_" + row.id
        implicitWidth: Math.max(64, capText.implicitWidth + 16)
        implicitHeight: capText.implicitHeight + 6
        radius: 7
        color: row.recording ? page.theme.palette.accentWash : page.theme.palette.surface
        border.width: row.bound || row.recording ? 1 : 0
        border.color: row.recording ? page.theme.palette.accent : page.theme.palette.line
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: row.accessibleName
        Accessible.description: row.accessibleHint
        Accessible.onPressAction: shortcuts.startRecording(row.id)

        // A row with no shortcut has a dashed edge.
        Canvas {
            id: dashes
            anchors.fill: parent
            visible: !cap.row.bound && !cap.row.recording
            readonly property color edge: page.theme.palette.line
            onEdgeChanged: requestPaint()
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d");
                ctx.reset();
                ctx.strokeStyle = edge;
                ctx.lineWidth = 1;
                ctx.setLineDash([3, 3]);
                ctx.beginPath();
                ctx.roundedRect(0.5, 0.5, width - 1, height - 1, cap.radius, cap.radius);
                ctx.stroke();
            }
        }
        Text {
            id: capText
            anchors.centerIn: parent
            text: cap.row.keyCap
            textFormat: Text.PlainText
            font.pixelSize: TextStyle.callout
            font.family: "monospace"
            color: cap.row.bound || cap.row.recording ? page.theme.palette.ink : page.theme.palette.faint
        }
        MouseArea {
            anchors.fill: parent
            onClicked: {
                cap.forceActiveFocus();
                shortcuts.startRecording(cap.row.id);
            }
        }
        Keys.onPressed: function (event) {
            // Space or Return on a focused key cap starts recording it; while
            // it records, the model has taken the keys already.
            if (!cap.row.recording && event.modifiers === Qt.NoModifier
                    && (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter)) {
                shortcuts.startRecording(cap.row.id);
                event.accepted = true;
            }
        }
        // The rows are made again on every change: the recording one takes the focus back.
        Component.onCompleted: if (row.recording) forceActiveFocus()
    }

    component ShortcutLine: RowLayout {
        id: line
        required property var modelData
        Layout.fillWidth: true
        Layout.topMargin: 3
        Layout.bottomMargin: 3
        spacing: 8
        Text {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
            text: line.modelData.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: TextStyle.body
            color: page.theme.palette.ink
            Accessible.ignored: true
        }
        IconButton {
            objectName: "reset_" + line.modelData.id
            visible: line.modelData.resettable
            theme: page.theme
            systemImage: "arrow.counterclockwise"
            size: 22
            iconSize: 12
            label: line.modelData.resetHelp
            Accessible.name: line.modelData.resetName
            focusPolicy: Qt.TabFocus
            onClicked: shortcuts.resetShortcut(line.modelData.id)
        }
        KeyCap {
            row: line.modelData
        }
    }

    Repeater {
        model: shortcuts.sections
        delegate: ColumnLayout {
            id: group
            required property var modelData
            Layout.fillWidth: true
            spacing: 6
            enabled: modelData.enabled
            KeptHereHeader {
                visible: group.modelData.keptHere
                theme: page.theme
                title: group.modelData.title
            }
            SettingsSection {
                objectName: "shortcutGroup_" + group.modelData.title
                theme: page.theme
                title: group.modelData.keptHere ? "" : group.modelData.title
                footer: group.modelData.footer
                Repeater {
                    model: group.modelData.rows
                    delegate: ShortcutLine {}
                }
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        Notice {
            objectName: "shortcutError"
            Layout.fillWidth: true
            visible: shortcuts.error !== ""
            theme: page.theme
            text: shortcuts.error
            ok: false
        }
        SettingsSaveStatus {
            theme: page.theme
            store: page.store
            fields: ["shortcuts"]
        }
        SmallButton {
            objectName: "resetAllShortcuts"
            visible: shortcuts.customised
            enabled: shortcuts.resetAllEnabled
            theme: page.theme
            danger: true
            text: "Reset All Shortcuts"
            focusPolicy: Qt.TabFocus
            onClicked: shortcuts.resetAll()
        }
        PlainText {
            Layout.fillWidth: true
            Layout.leftMargin: 4
            text: shortcuts.footer
            wrapMode: Text.Wrap
            font.pixelSize: TextStyle.footnote
            color: page.theme.palette.muted
        }
    }
}
