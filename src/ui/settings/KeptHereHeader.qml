import QtQuick
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// A section header marking settings kept on this computer: the title, then a
// badge that moves to the next line when both do not fit.
Flow {
    id: header
    required property Themed theme
    required property string title

    Layout.fillWidth: true
    spacing: 8
    Accessible.role: Accessible.Heading
    Accessible.name: title + ", Kept on this computer"

    Text {
        text: header.title
        textFormat: Text.PlainText
        font.pixelSize: TextStyle.subheadline
        font.weight: Font.DemiBold
        color: header.theme.palette.ink
        Accessible.ignored: true
    }
    Rectangle {
        objectName: "keptHereBadge"
        width: badge.implicitWidth + 16
        height: badge.implicitHeight + 4
        radius: height / 2
        color: header.theme.palette.hover
        Accessible.ignored: true
        Text {
            id: badge
            anchors.centerIn: parent
            text: "Kept on this computer"
            textFormat: Text.PlainText
            font.pixelSize: TextStyle.caption2
            font.weight: Font.Medium
            color: header.theme.palette.muted
        }
    }
}
