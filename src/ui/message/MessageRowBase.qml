import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// What a message row is given and what it reports: the face MessageRow shows
// to the chat and its two layouts (ReplyLayout, SentLayout) read. Every
// decision of what shows comes from MessageRules.rowLayout (`layout`); the
// layouts report the actions the chat offered (`actions`) through the
// signals here.
Item {
    id: row
    required property Themed theme
    required property message message
    // Where the message's text is read: the record's, unless the row is given
    // a newer one (a streaming reply's deltas reach a chat row apart from
    // its record, and its views follow the text in C++).
    property RowText textSource: recordText
    RowText {
        id: recordText
        text: row.message.text
    }
    required property agent agent
    property rowActions actions: MessageRules.noActions()
    property OstrelStore store
    property LinkRouter router
    // The chat pane's text size.
    property PaneFont paneFont: TextStyle.base
    // The chat search's query, marked in the message's text.
    property string highlight
    property bool confirming: false
    readonly property messageRowLayout layout: {
        const others = store !== null && MessageRules.rowReadsAgents(message);
        return MessageRules.rowLayout(message, agent, actions, others ? store.agents : [],
                                      others ? store.leadAgentID : "", confirming);
    }

    signal retryRequested()
    signal resendRequested()
    signal cancelRequested()
    signal editRequested()
    signal sendNowRequested()
    signal replyRequested()
    signal jumpRequested(string messageId)
    signal versionRequested(string commit)

    Accessible.role: Accessible.Grouping
    Accessible.name: layout.reply ? agent.name : layout.peerHeader ? layout.peerHeaderText : "You"
}
