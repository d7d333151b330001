import QtQuick

// A soft shadow under a rounded card: rings of black, each a little larger
// than the one before, so the shadow fades out over `blur` points around the
// card, moved `offsetX` across and `offsetY` down. Plain rectangles, so it draws with every scene
// graph backend. Declare it before the card so it stands beneath it.
Item {
    id: shadow
    required property Item card
    property real blur: 10
    property real offsetX: 0
    property real offsetY: 4
    // The opacity where every ring overlaps (under the card itself).
    property real strength: 0.14
    property real cornerRadius: 12
    property int rings: 5
    readonly property real ringOpacity: 1 - Math.pow(1 - strength, 1 / rings)

    x: card.x + offsetX
    y: card.y + offsetY
    z: card.z
    width: card.width
    height: card.height
    visible: card.visible
    Accessible.ignored: true

    Repeater {
        model: shadow.rings
        delegate: Rectangle {
            required property int index
            readonly property real spread: shadow.rings > 1 ? index * shadow.blur / (shadow.rings - 1) : 0
            x: -spread
            y: -spread
            width: shadow.width + 2 * spread
            height: shadow.height + 2 * spread
            radius: shadow.cornerRadius + spread
            color: Qt.rgba(0, 0, 0, shadow.ringOpacity)
        }
    }
}
