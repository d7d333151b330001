import QtQuick
import Ostrel.Ui

// A symbol by the name the views use ("checkmark.circle"), drawn in one colour.
Item {
    id: icon
    property string symbol
    property color color: "black"
    property real size: 16

    implicitWidth: size
    implicitHeight: size

    Image {
        anchors.fill: parent
        sourceSize.width: Math.ceil(icon.size * 2)
        sourceSize.height: Math.ceil(icon.size * 2)
        fillMode: Image.PreserveAspectFit
        smooth: true
        source: icon.symbol === "" ? "" : Symbols.source(icon.symbol, icon.color)
    }
}
