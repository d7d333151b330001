pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The server's disk use at a glance: what is used and free, one bar of
// segments by kind of data, and a legend. Each kind keeps its own colour.
// Read out as one sentence.
ColumnLayout {
    id: bar
    objectName: "storageBar"
    required property Themed theme
    required property var breakdown
    readonly property StorageBarModel logic: barModel

    Layout.fillWidth: true
    Layout.topMargin: 4
    Layout.bottomMargin: 4
    spacing: 8
    Accessible.role: Accessible.StaticText
    Accessible.name: barModel.summary

    StorageBarModel {
        id: barModel
        breakdown: bar.breakdown
        width: track.width
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Accessible.ignored: true
        Text {
            text: "Ostrel"
            textFormat: Text.PlainText
            font.pixelSize: TextStyle.subheadline
            font.weight: Font.DemiBold
            color: bar.theme.palette.ink
        }
        Item {
            Layout.fillWidth: true
        }
        Row {
            Text {
                objectName: "usedText"
                text: barModel.usedText
                textFormat: Text.PlainText
                font.pixelSize: TextStyle.footnote
                font.weight: Font.DemiBold
                color: bar.theme.palette.ink
            }
            Text {
                objectName: "freeText"
                text: barModel.freeText
                textFormat: Text.PlainText
                font.pixelSize: TextStyle.footnote
                color: bar.theme.palette.muted
            }
        }
    }

    Rectangle {
        id: track
        objectName: "storageTrack"
        Layout.fillWidth: true
        implicitHeight: 12
        radius: 4
        color: "transparent"
        clip: true
        Accessible.ignored: true
        Repeater {
            model: barModel.segments
            delegate: Rectangle {
                required property var modelData
                x: modelData.x
                width: modelData.width
                height: track.height
                color: bar.theme.palette.accentColor(modelData.category)
            }
        }
    }

    Flow {
        Layout.fillWidth: true
        spacing: 18
        Accessible.ignored: true
        Repeater {
            model: barModel.segments
            delegate: Row {
                id: item
                required property var modelData
                spacing: 6
                Rectangle {
                    y: 4
                    width: 8
                    height: 8
                    radius: 4
                    color: bar.theme.palette.accentColor(item.modelData.category)
                }
                Column {
                    spacing: 1
                    Text {
                        text: item.modelData.title
                        textFormat: Text.PlainText
                        font.pixelSize: TextStyle.caption
                        font.weight: Font.DemiBold
                        color: bar.theme.palette.ink
                    }
                    Text {
                        text: item.modelData.size
                        textFormat: Text.PlainText
                        font.pixelSize: TextStyle.caption
                        color: bar.theme.palette.muted
                    }
                }
            }
        }
    }
}
