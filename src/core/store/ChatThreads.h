#pragma once
// Pure rules for an agent's thread: message order, merging a freshly read
// page with what the thread already holds and with the changes recorded
// while the page was being read, and putting an earlier page in front.
// No state of their own; the store applies their results.

#include <optional>

#include <QList>

#include "model/Message.h"
#include "store/ChatLoad.h"

namespace ostrel {

// a comes before b: lower seq first, then createdAt compared as text.
bool messagePrecedes(const Message& a, const Message& b);

// Stable sort by messagePrecedes.
void sortMessages(QList<Message>& messages);

// True when some message has a lower seq than the one before it.
bool outOfSeqOrder(const QList<Message>& messages);

struct MergedThread {
    QList<Message> messages;
    bool olderOnServer = false;
};

// The thread made from `page`, the messages of `current` older than `since`
// (kept when the user paged back while the load ran; `olderOnServer` then keeps
// `currentOlder`), and the recorded changes newer than the page.
MergedThread mergePage(const MessagePage& page, const QList<Message>& current, bool currentOlder,
                       std::optional<qint64> since, const RecordedChanges& changes);

// The page's messages older than the thread's first one, in front of the
// thread; none when the thread was not empty and nothing older came.
std::optional<MergedThread> prependEarlierPage(const QList<Message>& messages, bool olderOnServer,
                                               const QList<Message>& current);

// The server's answer to an answered prompt, put into the message's own
// prompt with that id: a returned prompt that has questions replaces it
// (keeping its offset); one without questions only passes on its state, and
// only while the own prompt is still open. Anything else changes nothing.
void mergeAnsweredPrompt(Message& message, const QString& promptId, const PlacedPart& returned);

} // namespace ostrel
