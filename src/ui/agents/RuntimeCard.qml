import QtQuick
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// One runtime of the usage sheet: its swatch, name and plan, free resets,
// one row per limit, and why it is off or failed, or when it was checked.
ColumnLayout {
    id: card
    required property Themed theme
    required property runtimeCardView usage

    spacing: 6

    RowLayout {
        Layout.fillWidth: true
        Layout.bottomMargin: 2
        spacing: 8
        Rectangle {
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 10
            implicitHeight: 10
            radius: 2
            color: card.usage.color
        }
        Text {
            objectName: "runtimeName"
            text: card.usage.name
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: card.theme.palette.ink
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        PlainText {
            visible: card.usage.plan !== ""
            text: card.usage.plan
            maximumLineCount: 1
            elide: Text.ElideRight
            font.pixelSize: 13
            color: card.theme.palette.muted
        }
        Item {
            Layout.fillWidth: true
        }
        PlainText {
            objectName: "freeResets"
            visible: text !== ""
            text: card.usage.freeResetsText
            maximumLineCount: 1
            font.pixelSize: 12
            color: card.theme.palette.muted
        }
    }
    Repeater {
        model: card.usage.rows
        delegate: LimitRow {
            required property var modelData
            theme: card.theme
            limit: modelData
            runtimeColor: card.usage.color
        }
    }
    PlainText {
        Layout.fillWidth: true
        visible: text !== ""
        text: card.usage.off
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: card.theme.palette.muted
    }
    Notice {
        Layout.fillWidth: true
        Layout.topMargin: 2
        visible: card.usage.error !== ""
        theme: card.theme
        text: card.usage.error
        ok: false
    }
    PlainText {
        objectName: "checkedText"
        visible: text !== ""
        text: card.usage.checkedText
        font.pixelSize: 12
        color: card.theme.palette.muted
    }
}
