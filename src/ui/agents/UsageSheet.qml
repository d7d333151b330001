import QtQuick
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The "Usage limits" sheet: one card per runtime that runs on a
// subscription, redrawn every 30 seconds; a refresh that asks the server to
// read the limits again; the last report stays under a failed load's notice.
Sheet {
    id: sheet
    objectName: "usageSheet"
    required property OstrelStore store
    readonly property UsageSheetState logic: usageState

    width: 820
    padding: 0

    UsageSheetState {
        id: usageState
        services: Services
        store: sheet.store
        dark: sheet.theme.dark
    }

    contentItem: ColumnLayout {
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 14
            Layout.leftMargin: 18
            Layout.bottomMargin: 12
            Layout.rightMargin: 12
            spacing: 8
            Text {
                text: "Usage limits"
                textFormat: Text.PlainText
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: sheet.theme.palette.ink
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item {
                Layout.fillWidth: true
            }
            IconButton {
                id: refreshButton
                objectName: "refreshButton"
                theme: sheet.theme
                systemImage: "arrow.clockwise"
                label: "Refresh"
                size: 30
                iconSize: 15
                enabled: !usageState.loading
                onClicked: usageState.refresh()
                RotationAnimator on rotation {
                    from: 0
                    to: 360
                    duration: 1000
                    loops: Animation.Infinite
                    running: usageState.spinning
                    onRunningChanged: if (!running) refreshButton.rotation = 0
                }
            }
            IconButton {
                objectName: "closeButton"
                theme: sheet.theme
                systemImage: "xmark"
                label: "Close"
                size: 30
                iconSize: 14
                onClicked: sheet.close()
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.bottomMargin: 18
            spacing: 14

            Notice {
                objectName: "usageError"
                Layout.fillWidth: true
                visible: usageState.error !== ""
                theme: sheet.theme
                text: usageState.error
                ok: false
            }
            PlainText {
                objectName: "askingText"
                visible: usageState.body === UsageSheetState.Asking
                text: "Asking each agent’s runtime for its limits…"
                font.pixelSize: 12
                color: sheet.theme.palette.muted
            }
            GridLayout {
                objectName: "cardGrid"
                Layout.fillWidth: true
                visible: usageState.body === UsageSheetState.Grid
                columns: Math.max(1, Math.floor((width + 32) / (320 + 32)))
                columnSpacing: 32
                rowSpacing: 22
                Repeater {
                    model: usageState.cards
                    delegate: RuntimeCard {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.minimumWidth: 320
                        Layout.alignment: Qt.AlignTop
                        theme: sheet.theme
                        usage: modelData
                    }
                }
            }
            PlainText {
                Layout.fillWidth: true
                visible: usageState.body === UsageSheetState.Grid
                text: "Bars show what is left. The tick shows where you would be if you used it evenly until it resets."
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: sheet.theme.palette.muted
            }
            PlainText {
                objectName: "noneReadableText"
                Layout.fillWidth: true
                visible: usageState.body === UsageSheetState.NoneReadable
                text: "None of your agents runs on a subscription whose limits Ostrel can read. It reads them for "
                      + "Claude Code, Codex, Cursor and Antigravity."
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: sheet.theme.palette.muted
            }
        }
    }
}
