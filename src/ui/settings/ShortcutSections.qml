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
        Accessible.onPressAction: cap.startOrStop()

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
        // A row takes the focus when the user starts recording it, and
        // recording ends when the focus goes anywhere else: another row,
        // another field, Tab. The window losing the focus to another is no
        // such move.
        function startOrStop() {
            cap.forceActiveFocus();
            shortcuts.startRecording(cap.row.id);
        }
        onActiveFocusChanged: {
            if (!activeFocus && Window.window !== null && Window.window.active)
                shortcuts.focusLeft(cap.row.id);
        }
        MouseArea {
            anchors.fill: parent
            onClicked: cap.startOrStop()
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
    }

    component ShortcutLine: RowLayout {
        id: line
        required property var entry
        Layout.fillWidth: true
        Layout.topMargin: 3
        Layout.bottomMargin: 3
        spacing: 8
        Text {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
            text: line.entry.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: TextStyle.body
            color: page.theme.palette.ink
            Accessible.ignored: true
        }
        IconButton {
            objectName: "reset_" + line.entry.id
            visible: line.entry.resettable
            theme: page.theme
            systemImage: "arrow.counterclockwise"
            size: 22
            iconSize: 12
            label: line.entry.resetHelp
            Accessible.name: line.entry.resetName
            focusPolicy: Qt.TabFocus
            onClicked: shortcuts.resetShortcut(line.entry.id)
        }
        KeyCap {
            row: line.entry
        }
    }

    // The Repeaters count rows rather than take the lists themselves, so a
    // change redraws the rows in place: made again, a recording row would
    // lose its focus.
    Repeater {
        model: shortcuts.sections.length
        delegate: ColumnLayout {
            id: group
            required property int index
            readonly property var section: shortcuts.sections[index]
            Layout.fillWidth: true
            spacing: 6
            enabled: group.section.enabled
            KeptHereHeader {
                visible: group.section.keptHere
                theme: page.theme
                title: group.section.title
            }
            SettingsSection {
                objectName: "shortcutGroup_" + group.section.title
                theme: page.theme
                title: group.section.keptHere ? "" : group.section.title
                footer: group.section.footer
                Repeater {
                    model: group.section.rows.length
                    delegate: ShortcutLine {
                        required property int index
                        entry: group.section.rows[index]
                    }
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
