import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// A message the server did not take: why, its text, what went with it, and
// Resend or Edit (which puts it back into an empty message box).
Rectangle {
    id: row
    objectName: "unsentRow"
    required property Themed theme
    required property PaneFont paneFont
    required property unsentMessage message
    required property string headline
    required property string summary
    required property bool canRestore
    required property string editHelp
    signal resend()
    signal edit()

    implicitHeight: column.implicitHeight + 16
    radius: 10
    color: theme.palette.dangerWash
    Accessible.role: Accessible.Grouping
    Accessible.name: headline

    Column {
        id: column
        x: 12
        y: 8
        width: row.width - 24
        spacing: 6

        Row {
            width: parent.width
            spacing: 6
            SymbolIcon {
                id: mark
                y: Math.max(0, (headlineText.font.pixelSize * 1.3 - size) / 2)
                symbol: "exclamationmark.circle"
                size: headlineText.font.pixelSize
                color: row.theme.palette.danger
            }
            Text {
                id: headlineText
                objectName: "unsentHeadline"
                width: parent.width - mark.width - 6
                text: row.headline
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: row.paneFont.caption
                color: row.theme.palette.danger
            }
        }
        PlainText {
            objectName: "unsentText"
            visible: row.message.text !== ""
            width: parent.width
            text: row.message.text
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: row.paneFont.callout
            color: row.theme.palette.ink
        }
        PlainText {
            objectName: "unsentSummary"
            visible: row.summary !== ""
            text: row.summary
            font.pixelSize: row.paneFont.caption
            color: row.theme.palette.muted
        }
        Row {
            spacing: 6
            ChipButton {
                objectName: "resendButton"
                focusPolicy: Qt.TabFocus
                theme: row.theme
                text: "Resend"
                systemImage: "arrow.counterclockwise"
                onClicked: row.resend()
            }
            // The help shows on a dimmed Edit too, to say why it is dimmed.
            Item {
                implicitWidth: editButton.implicitWidth
                implicitHeight: editButton.implicitHeight
                ChipButton {
                    id: editButton
                    objectName: "editButton"
                    focusPolicy: Qt.TabFocus
                    anchors.fill: parent
                    theme: row.theme
                    text: "Edit"
                    systemImage: "pencil"
                    enabled: row.canRestore
                    opacity: row.canRestore ? 1 : 0.5
                    Accessible.description: row.editHelp
                    onClicked: row.edit()
                }
                ToolTipArea {
                    anchors.fill: parent
                    text: row.editHelp
                }
            }
        }
    }
}
