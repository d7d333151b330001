import QtQuick
import Ostrel.Ui

// A text as a QR code on a white card, the same in light and dark; a text
// too long for any QR code shows a sentence instead. Read out as one element.
Rectangle {
    id: card
    property string text

    color: "white"
    radius: 12
    Accessible.role: Accessible.Graphic
    Accessible.name: "Pairing code to scan"

    QRCodeImage {
        id: image
        objectName: "qrImage"
        anchors.fill: parent
        anchors.margins: 14
        text: card.text
        visible: drawable
        Accessible.ignored: true
    }
    Text {
        objectName: "qrFallback"
        anchors.fill: parent
        anchors.margins: 14
        visible: !image.drawable
        text: "This code could not be drawn. Copy it instead."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: TextStyle.body
        color: "black"
        Accessible.ignored: true
    }
}
