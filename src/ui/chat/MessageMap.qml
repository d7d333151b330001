import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The strip of the user's own messages at the chat's leading edge: a short
// mark per message, widened with a preview card while the pointer is over
// it; dragging scrubs through the messages and releasing jumps to the last
// one reached. For assistive tools it is one adjustable element.
//
// A long chat has thousands of marks, so the marks in their resting look are
// drawn together as one picture; only the few that stand out (the current
// mark, the one under the pointer, and those still springing back to rest)
// are items of their own, standing where the picture leaves a gap for them.
Item {
    id: map
    objectName: "messageMap"
    required property Themed theme
    required property ChatViewState chat
    property real pitch: 10
    readonly property int count: chat.map.count
    readonly property real spacing: chat.map.spacing(height, count, pitch)
    readonly property real columnHeight: count * spacing
    readonly property real columnTop: (height - columnHeight) / 2
    property int hovering: -1
    property bool scrubbing: false
    property int under: -1
    readonly property bool expanded: scrubbing || hovering >= 0
    readonly property int active: scrubbing ? under : hovering
    // Read with the marks: an earlier page moves the current mark down the list.
    readonly property int current: chat.map.count, chat.map.markIndex(chat.map.currentMark)
    readonly property mapMarkLook restingLook: chat.map.markLook(expanded, false, false)

    // What a screen reader reads as the slider's value: the current mark's
    // text (the accessible layer reads an item's "value" property).
    readonly property string value: chat.map.currentText

    width: 26
    activeFocusOnTab: true
    Accessible.role: Accessible.Slider
    Accessible.name: "Your messages"
    Accessible.description: chat.map.hint
    Accessible.onIncreaseAction: step(1)
    Accessible.onDecreaseAction: step(-1)
    // Up goes to the message before the current one, Down to the one after.
    Keys.onUpPressed: step(-1)
    Keys.onDownPressed: step(1)
    // Only Tab gives it the focus.
    FocusRing {
        theme: map.theme
        shown: map.activeFocus
        gap: 0
        controlRadius: 6
    }

    function step(by) {
        const to = chat.map.step(by);
        if (to >= 0)
            chat.jumpToMessage(chat.map.mark(to).id, ChatViewState.Top, true);
    }
    function scrubTo(y) {
        const index = chat.map.indexAt(y - columnTop, spacing, count);
        if (index < 0 || index === under)
            return;
        under = index;
        chat.jumpToMessage(chat.map.mark(index).id, ChatViewState.Top, false);
    }
    // Tones: 0 ink, 1 muted, 2 faint.
    function toneColor(tone) {
        return tone === 0 ? theme.palette.ink : tone === 1 ? theme.palette.muted : theme.palette.faint;
    }

    // ---- the marks drawn as items of their own ------------------------------------------------

    // `moving`: the mark springs from where the picture drew it to its new look.
    function raise(index, moving) {
        if (index < 0 || index >= count)
            return;
        for (let i = 0; i < raised.count; ++i) {
            if (raised.get(i).mark === index)
                return;
        }
        raised.append({ mark: index, moving: moving });
        leaveGaps();
    }
    // Hands the marks that came back to rest to the picture again.
    function lowerResting() {
        let lowered = false;
        for (let i = raised.count - 1; i >= 0; --i) {
            const item = raisedMarks.itemAt(i);
            if (item && item.resting) {
                raised.remove(i);
                lowered = true;
            }
        }
        if (lowered)
            leaveGaps();
    }
    function leaveGaps() {
        const gaps = [];
        for (let i = 0; i < raised.count; ++i)
            gaps.push(raised.get(i).mark);
        marks.skipped = gaps;
    }
    // New marks are new rows: they start in their look, without motion.
    function raiseAfresh() {
        raised.clear();
        raise(chat.map.markIndex(chat.map.currentMark), false);
        raise(active, false);
        leaveGaps();
    }
    onActiveChanged: raise(active, true)
    onCurrentChanged: raise(current, true)
    Connections {
        target: map.chat.map
        function onMarksChanged() {
            map.raiseAfresh();
        }
    }
    Component.onCompleted: raiseAfresh()

    ListModel {
        id: raised
    }
    // Marks come back to rest while bindings are being worked out: they are
    // handed back on the next turn, and never after the map is gone.
    Timer {
        id: lowerLater
        interval: 0
        onTriggered: map.lowerResting()
    }

    Item {
        id: column
        objectName: "mapColumn"
        y: map.columnTop
        width: map.width
        height: map.columnHeight

        MarkColumn {
            id: marks
            objectName: "mapMarks"
            width: parent.width
            height: parent.height
            count: map.count
            spacing: map.spacing
            markWidth: map.restingLook.width
            markHeight: map.restingLook.height
            markOpacity: map.restingLook.opacity
            color: map.toneColor(map.restingLook.tone)
            Behavior on markWidth {
                enabled: !map.theme.reduceMotion
                SpringAnimation { spring: 6; damping: 0.85 }
            }
        }
        Repeater {
            id: raisedMarks
            model: raised
            delegate: Item {
                id: raisedMark
                required property int mark
                required property bool moving
                readonly property bool isActive: mark === map.active
                readonly property bool isCurrent: mark === map.current
                readonly property mapMarkLook look: map.chat.map.markLook(map.expanded, isActive, isCurrent)
                // In the resting look and size again, as the picture would draw it.
                readonly property bool resting: !isActive && !isCurrent && capsule.width === look.width
                                                && look.width === marks.markWidth
                objectName: "raisedMark"
                y: mark * map.spacing
                width: map.width
                height: map.spacing
                onRestingChanged: {
                    if (resting)
                        lowerLater.restart();
                }
                Component.onCompleted: {
                    if (moving)
                        capsule.width = Qt.binding(() => raisedMark.look.width);
                    if (resting)
                        lowerLater.restart();
                }
                Rectangle {
                    id: capsule
                    x: 9
                    anchors.verticalCenter: parent.verticalCenter
                    width: raisedMark.moving ? marks.markWidth : raisedMark.look.width
                    height: raisedMark.look.height
                    radius: height / 2
                    opacity: raisedMark.look.opacity
                    color: map.toneColor(raisedMark.look.tone)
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
                    map.hovering = map.chat.map.indexAt(mouse.y, map.spacing, map.count);
            }
            onEntered: map.hovering = map.chat.map.indexAt(mouseY, map.spacing, map.count)
            onExited: map.hovering = -1
            onPressed: mouse => {
                map.scrubbing = true;
                map.scrubTo(mouse.y + map.columnTop);
            }
            onReleased: {
                if (map.scrubbing && map.under >= 0 && map.under < map.count)
                    map.chat.jumpToMessage(map.chat.map.mark(map.under).id, ChatViewState.Top, true);
                map.scrubbing = false;
                map.under = -1;
            }
            onCanceled: {
                map.scrubbing = false;
                map.under = -1;
            }
        }
    }

    // The preview card of the mark under the pointer, on a soft shadow.
    CardShadow {
        objectName: "mapCardShadow"
        card: card
    }
    Rectangle {
        id: card
        objectName: "mapCard"
        readonly property bool shown: map.active >= 0 && map.active < map.count
        readonly property var mark: shown ? (map.chat.map.count, map.chat.map.mark(map.active)) : null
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
                text: card.mark ? map.chat.map.markTime(card.mark.sentAt) : ""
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
            // The start of the reply: the agent's name in semibold, then
            // ": " and the reply, whose first line begins where the name ends.
            Item {
                objectName: "mapCardReply"
                width: parent.width
                height: replyText.height
                visible: card.mark !== null && card.mark.reply !== ""
                Text {
                    id: replyName
                    objectName: "mapCardAgent"
                    width: Math.min(implicitWidth, parent.width / 2)
                    text: map.chat.agent.name
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font.pixelSize: TextStyle.footnote
                    font.weight: Font.DemiBold
                    color: map.theme.palette.muted
                    onWidthChanged: replyText.forceLayout()
                }
                Text {
                    id: replyText
                    objectName: "mapCardReplyText"
                    width: parent.width
                    text: card.mark ? ": " + card.mark.reply : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    font.pixelSize: TextStyle.footnote
                    color: map.theme.palette.muted
                    onLineLaidOut: line => {
                        if (line.number === 0) {
                            line.x = replyName.width;
                            line.width = width - replyName.width;
                        }
                    }
                }
            }
        }
    }
}
