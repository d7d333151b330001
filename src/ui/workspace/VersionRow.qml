import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// One version in the history panel: its colour mark, subject and byline; open,
// the files it changed and its actions. The first version is the current one
// and cannot be restored.
Item {
    id: row
    required property Themed theme
    required property HistoryPanelState history
    required property int index
    required property string hash
    required property string subject
    required property string byline
    required property bool colorKnown
    required property color agentColor
    required property bool current
    required property var files
    required property string moreFiles
    readonly property bool open: history.openHash === hash

    implicitHeight: column.implicitHeight + 18

    Column {
        id: column
        y: 9
        width: parent.width
        spacing: 8

        Button {
            id: header
            objectName: "versionHeader"
            width: parent.width
            padding: 0
            hoverEnabled: true
            Accessible.name: row.subject
            Accessible.description: row.history.toggleHint(row.open)
            onClicked: row.history.toggle(row.hash)
            FocusRing {
                theme: row.theme
                shown: parent.visualFocus
                controlRadius: 6
            }
            background: Item {}
            contentItem: Row {
                spacing: 10
                Rectangle {
                    y: subjectText.y + (subjectText.font.pixelSize * 1.3 - height) / 2
                    width: 8
                    height: 8
                    radius: 4
                    color: row.colorKnown ? row.agentColor : row.theme.palette.faint
                }
                Column {
                    width: header.width - 18
                    spacing: 2
                    Text {
                        id: subjectText
                        width: parent.width
                        text: row.subject
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: TextStyle.callout
                        font.weight: Font.Medium
                        color: row.theme.palette.ink
                    }
                    Text {
                        objectName: "versionByline"
                        width: parent.width
                        text: row.byline
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: TextStyle.caption
                        color: row.theme.palette.muted
                    }
                }
            }
        }

        Column {
            objectName: "versionFiles"
            visible: row.open && (row.files.length > 0 || row.moreFiles !== "")
            x: 18
            width: parent.width - 18
            spacing: 3
            Repeater {
                model: row.open ? row.files : []
                Row {
                    required property var modelData
                    spacing: 6
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.word + " " + modelData.path
                    Text {
                        text: parent.modelData.word
                        textFormat: Text.PlainText
                        font.pixelSize: TextStyle.caption
                        color: row.theme.palette.muted
                    }
                    Text {
                        width: column.width - 18 - x
                        text: parent.modelData.path
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        font.pixelSize: TextStyle.caption
                        font.family: "monospace"
                        color: row.theme.palette.ink
                    }
                }
            }
            PlainText {
                objectName: "versionMoreFiles"
                visible: row.moreFiles !== ""
                text: row.moreFiles
                font.pixelSize: TextStyle.caption
                color: row.theme.palette.muted
            }
        }

        Row {
            visible: row.open
            x: 18
            spacing: 8
            ChipButton {
                objectName: "viewChanges"
                theme: row.theme
                text: row.history.viewChangesText
                onClicked: row.history.view(row.index)
            }
            ChipButton {
                objectName: "restoreVersion"
                visible: !row.current
                theme: row.theme
                enabled: !row.history.busy
                text: row.history.restoreButtonText
                onClicked: row.history.askRestore(row.index)
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: row.theme.palette.lineSoft
    }
}
