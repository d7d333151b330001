import QtQuick
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// One limit of a runtime: its label, a bar of what is left over hatching,
// the tick where even use would be, the percentage left and the time to
// its reset. The bar turns to the danger colour when the limit runs low.
RowLayout {
    id: row
    required property Themed theme
    required property limitRowView limit
    required property color runtimeColor

    Layout.fillWidth: true
    spacing: 10

    Text {
        objectName: "limitLabel"
        // As wide as it may be whatever its text, so the bars of every row
        // start at one place; it gives way to 70 only in a narrow card.
        Layout.fillWidth: true
        Layout.minimumWidth: 70
        Layout.maximumWidth: 140
        Layout.preferredWidth: 140
        text: row.limit.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 13
        color: row.theme.palette.muted
        HoverHandler {
            id: labelHover
        }
        PlainToolTip {
            shown: labelHover.hovered
            text: row.limit.label
        }
    }
    Item {
        objectName: "limitBar"
        Layout.fillWidth: true
        Layout.minimumWidth: 60
        implicitHeight: 12
        Accessible.role: Accessible.ProgressBar
        Accessible.name: row.limit.accessibleName

        Item {
            id: inner
            anchors.fill: parent
            anchors.margins: 1
            clip: true
            Canvas {
                id: hatch
                anchors.fill: parent
                onWidthChanged: requestPaint()
                onHeightChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d");
                    ctx.reset();
                    ctx.strokeStyle = row.theme.palette.line;
                    ctx.lineWidth = 2;
                    ctx.beginPath();
                    for (let x = -height; x < width; x += 6) {
                        ctx.moveTo(x, height);
                        ctx.lineTo(x + height, 0);
                    }
                    ctx.stroke();
                }
            }
            Rectangle {
                objectName: "limitFill"
                width: inner.width * row.limit.left / 100
                height: inner.height
                color: row.limit.low ? row.theme.palette.danger : row.runtimeColor
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 2
            color: "transparent"
            border.width: 1
            border.color: row.theme.palette.line
        }
        Rectangle {
            objectName: "paceTick"
            visible: row.limit.hasPace
            x: 1 + inner.width * row.limit.pace / 100 - 1
            y: 1 - 4
            width: 2
            height: inner.height + 8
            radius: 1
            color: row.theme.palette.ink
        }
    }
    Text {
        objectName: "limitPercent"
        Layout.preferredWidth: 40
        horizontalAlignment: Text.AlignRight
        text: row.limit.leftText
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: row.limit.low ? row.theme.palette.danger : row.theme.palette.ink
    }
    PlainText {
        objectName: "limitReset"
        Layout.minimumWidth: 76
        horizontalAlignment: Text.AlignRight
        text: row.limit.resetText
        maximumLineCount: 1
        font.pixelSize: 12
        color: row.theme.palette.muted
    }
}
