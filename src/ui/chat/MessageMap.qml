import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The strip of the user's own messages at the chat's leading edge: a short
// mark per message, widened with a preview card while the pointer is over
// it; dragging scrubs through the messages and releasing jumps to the last
// one reached. For assistive tools it is one adjustable element.
Item {
    id: map
    objectName: "messageMap"
    required property Themed theme
    required property ChatViewState chat
    property real pitch: 10
    readonly property int count: chat.marks.length
    readonly property real spacing: chat.mapSpacing(height, count, pitch)
    readonly property real columnHeight: count * spacing
    readonly property real columnTop: (height - columnHeight) / 2
    property int hovering: -1
    property bool scrubbing: false
    property int under: -1
    readonly property bool expanded: scrubbing || hovering >= 0
    readonly property int active: scrubbing ? under : hovering
    readonly property int current: chat.markIndex(chat.currentMark)

    width: 26
    Accessible.role: Accessible.Slider
    Accessible.name: "Your messages"
    Accessible.description: "Swipe up or down to go to another of your messages"
    Accessible.onIncreaseAction: step(1)
    Accessible.onDecreaseAction: step(-1)

    function step(by) {
        const to = chat.mapStep(by);
        if (to >= 0)
            chat.jumpToMessage(chat.marks[to].id, ChatViewState.Top, true);
    }
    function scrubTo(y) {
        const index = chat.mapIndexAt(y - columnTop, spacing, count);
        if (index < 0 || index === under)
            return;
        under = index;
        chat.jumpToMessage(chat.marks[index].id, ChatViewState.Top, false);
    }

    Item {
        id: column
        objectName: "mapColumn"
        y: map.columnTop
        width: map.width
        height: map.columnHeight
        Repeater {
            model: map.chat.marks
            delegate: Item {
                required property mapMark modelData
                required property int index
                readonly property mapMarkLook look: map.chat.mapMarkLook(map.expanded, index === map.active,
                                                                         modelData.id === map.chat.currentMark)
                y: index * map.spacing
                width: map.width
                height: map.spacing
                Rectangle {
                    x: 9
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.look.width
                    height: parent.look.height
                    radius: height / 2
                    opacity: parent.look.opacity
                    // Tones: 0 ink, 1 muted, 2 faint.
                    color: parent.look.tone === 0 ? map.theme.palette.ink
                         : parent.look.tone === 1 ? map.theme.palette.muted : map.theme.palette.faint
                    Behavior on width {
                        enabled: !map.theme.reduceMotion
                        SpringAnimation { spring: 6; damping: 0.85 }
                    }
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onPositionChanged: mouse => {
                if (pressed)
                    map.scrubTo(mouse.y + map.columnTop);
                else
                    map.hovering = map.chat.mapIndexAt(mouse.y, map.spacing, map.count);
            }
            onEntered: map.hovering = map.chat.mapIndexAt(mouseY, map.spacing, map.count)
            onExited: map.hovering = -1
            onPressed: mouse => {
                map.scrubbing = true;
                map.scrubTo(mouse.y + map.columnTop);
            }
            onReleased: {
                if (map.scrubbing && map.under >= 0 && map.under < map.count)
                    map.chat.jumpToMessage(map.chat.marks[map.under].id, ChatViewState.Top, true);
                map.scrubbing = false;
                map.under = -1;
            }
            onCanceled: {
                map.scrubbing = false;
                map.under = -1;
            }
        }
    }

    // The preview card of the mark under the pointer.
    Rectangle {
        id: card
        objectName: "mapCard"
        readonly property bool shown: map.active >= 0 && map.active < map.count
        readonly property var mark: shown ? map.chat.marks[map.active] : null
        visible: shown
        x: map.width + 2
        y: column.y + (map.active + 0.5) * map.spacing - height / 2
        z: 2
        width: 250
        height: cardText.implicitHeight + 18
        radius: 12
        color: map.theme.palette.surface
        border.width: 1
        border.color: map.theme.palette.line
        Accessible.ignored: true
        Column {
            id: cardText
            x: 12
            y: 9
            width: parent.width - 24
            spacing: 4
            Text {
                width: parent.width
                text: card.mark ? map.chat.markTime(card.mark.sentAt) : ""
                textFormat: Text.PlainText
                font.pixelSize: TextStyle.caption
                color: map.theme.palette.muted
                elide: Text.ElideRight
            }
            Text {
                objectName: "mapCardText"
                width: parent.width
                text: card.mark ? card.mark.text : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: TextStyle.footnote
                color: map.theme.palette.ink
            }
            Text {
                width: parent.width
                visible: card.mark !== null && card.mark.reply !== ""
                text: card.mark ? map.chat.agent.name + ": " + card.mark.reply : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font.pixelSize: TextStyle.footnote
                color: map.theme.palette.muted
            }
        }
    }
}
