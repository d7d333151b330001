import QtQuick
import Ostrel.Core
import Ostrel.Ui

// One row of the chat list: "Show earlier messages" on the window's first
// row, the message (or the mark of a new session) in the chat's column, and
// the tint behind the row that flashes after a jump or marks the current
// search match. Holds nothing of its own beyond what the row view keeps.
Item {
    id: chatRow
    required property Themed theme
    required property ChatViewState chat
    required property message message
    required property int index
    // The message's role as the server writes it ("user", "session", …).
    required property string role
    // The message's text, followed in C++: a streamed delta reaches the row
    // as a change of the text alone, so the record in `message` may hold an
    // older text. What shows or uses the text reads it here.
    ChatRowText {
        id: rowText
        window: chatRow.chat.window
        row: chatRow.index
    }
    property LinkRouter router
    property PaneFont paneFont: TextStyle.base
    // Clicks in the row go to `router` with the row's message, so a picture
    // opens among the message's other pictures.
    LinkRouter {
        id: rowRouter
        upstream: chatRow.router
        message: chatRow.message
        rowText: rowText
    }
    // Rows lean right of the message map while it shows.
    property real leading: 16
    // Room kept clear at the list's trailing edge (for the buttons floating there).
    property real trailingRoom: 16
    readonly property bool last: message.id === chat.newestId
    readonly property bool flashing: chat.flashing === message.id
    readonly property bool current: chat.search.searchingHere && chat.search.match === message.id
    // Once the row is made: a tint made later fades in.
    property bool shown: false
    Component.onCompleted: shown = true
    // Where the message starts below the row's top.
    readonly property real messageY: column.y + body.y
    // The chat list's scroller reads it there, and asks the row to lay
    // itself out now so that it is current.
    ChatListRow.messageY: messageY
    ChatListRow.onSettleWanted: column.forceLayout()
    // The message as it is now, for what the row asks of the chat.
    function record() {
        return MessageRules.withText(message, rowText.text)
    }

    width: ListView.view ? ListView.view.width : 0
    implicitHeight: column.height + (last ? 24 : 0)
    height: implicitHeight

    // Made the first time the row flashes or holds the search's match, and
    // kept then, so that it fades out.
    Loader {
        objectName: "rowTint"
        active: chatRow.flashing || chatRow.current || item !== null
        sourceComponent: Rectangle {
            id: tint
            // Whether a change of opacity fades; not while the tint is made.
            property bool fades: false
            x: column.x + body.x - 6
            y: column.y + body.y - 6
            width: body.width + 12
            height: body.height + 12
            radius: 14
            color: chatRow.theme.palette.accent
            opacity: 0
            Accessible.ignored: true
            Behavior on opacity {
                enabled: tint.fades && !chatRow.theme.reduceMotion && !chatRow.flashing
                NumberAnimation { duration: 600; easing.type: Easing.OutQuad }
            }
            // Made for a row already shown, it fades in from clear; made
            // with its row, it shows at once.
            Component.onCompleted: {
                fades = chatRow.shown;
                opacity = Qt.binding(() => chatRow.flashing ? 0.13 : chatRow.current ? 0.06 : 0);
                fades = true;
            }
        }
    }

    Column {
        id: column
        readonly property real frame: Math.min(780, chatRow.width)
        x: (chatRow.width - frame) / 2 + chatRow.leading
        width: frame - chatRow.leading - Math.max(16, chatRow.trailingRoom - (chatRow.width - frame) / 2)
        spacing: 18
        // Nothing of a row draws outside its column. Clipped, a row is passed
        // over by the hover that Qt Quick sends again on every frame while
        // the pointer rests and the list changes (a streaming reply), unless
        // the pointer is over it.
        clip: true

        // Only the window's first row offers earlier messages; the others
        // never make the button.
        Loader {
            objectName: "showEarlier"
            active: chatRow.index === 0 && chatRow.chat.earlierOffered
            visible: active
            width: parent.width
            sourceComponent: ChipButton {
                theme: chatRow.theme
                text: "Show earlier messages"
                systemImage: chatRow.chat.loadingEarlier ? "" : "chevron.up"
                enabled: !chatRow.chat.loadingEarlier
                onClicked: chatRow.chat.showEarlier()
            }
        }
        Loader {
            id: body
            width: parent.width
            height: item ? item.implicitHeight : 0
            sourceComponent: chatRow.role === "session" ? sessionMark : messageRow
        }
    }

    Component {
        id: sessionMark
        SessionMark {
            width: body.width
            theme: chatRow.theme
            message: chatRow.message
            agent: chatRow.chat.agent
            folds: chatRow.chat.store ? chatRow.chat.store.folds : null
            router: rowRouter
            paneFont: chatRow.paneFont
            matched: chatRow.chat.search.highlight !== ""
                     && MessageRules.matchesSearch(chatRow.chat.search.highlight, rowText.text)
        }
    }
    Component {
        id: messageRow
        MessageRow {
            objectName: "messageRow"
            width: body.width
            theme: chatRow.theme
            message: chatRow.message
            textSource: rowText
            agent: chatRow.chat.agent
            store: chatRow.chat.store
            router: rowRouter
            paneFont: chatRow.paneFont
            // What is offered depends on the agent and on which message is the newest.
            actions: chatRow.chat.agent, chatRow.chat.newestId, chatRow.chat.rowActions(chatRow.message)
            highlight: chatRow.chat.search.highlight
            onRetryRequested: chatRow.chat.retry(chatRow.record())
            onResendRequested: chatRow.chat.resend(chatRow.record())
            onCancelRequested: chatRow.chat.cancel(chatRow.record())
            onEditRequested: chatRow.chat.edit(chatRow.record())
            onSendNowRequested: chatRow.chat.sendNow(chatRow.record())
            onReplyRequested: chatRow.chat.reply(chatRow.record())
            onJumpRequested: id => chatRow.chat.jumpToMessage(id, ChatViewState.Center, true)
        }
    }
}
