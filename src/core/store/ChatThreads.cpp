/*
 * Builds the message list of a thread out of pages, recorded changes and prompt answers. Both ways
 * of adding a page rest on seq: mergePage rebuilds the list and sorts it, while prependEarlierPage
 * compares with the first message held and does not sort, so its input must already be in order.
 * mergeAnsweredPrompt works inside one message and writes through upsertPart.
 */
#include "store/ChatThreads.h"

#include <algorithm>
#include <limits>

#include <QHash>

namespace ostrel {

bool messagePrecedes(const Message& a, const Message& b)
{
    if (a.seq != b.seq)
        return a.seq < b.seq;
    return a.createdAt < b.createdAt;
}

void sortMessages(QList<Message>& messages)
{
    // Messages equal in both seq and createdAt keep the order they were appended in, so merging
    // the same input twice gives the same thread.
    std::stable_sort(messages.begin(), messages.end(), messagePrecedes);
}

bool outOfSeqOrder(const QList<Message>& messages)
{
    for (qsizetype i = 1; i < messages.size(); ++i) {
        if (messages.at(i).seq < messages.at(i - 1).seq)
            return true;
    }
    return false;
}

MergedThread mergePage(const MessagePage& page, const QList<Message>& current, bool currentOlder,
                       std::optional<qint64> since, const RecordedChanges& changes)
{
    // Ids in the order they first appeared, so the final stable sort is
    // deterministic; a later copy of an id replaces the earlier one.
    QList<QString> order;
    QHash<QString, Message> byId;
    order.reserve(page.messages.size());
    byId.reserve(page.messages.size());
    for (const Message& m : page.messages) {
        auto it = byId.find(m.id);
        if (it == byId.end()) {
            order.append(m.id);
            byId.insert(m.id, m);
        } else {
            *it = m;
        }
    }

    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const QString& id = it.key();
        // Without an event mark the page cannot say which changes it already
        // holds, so its own copy of a message stands.
        if (!page.event && byId.contains(id))
            continue;
        // Replay starts from the page's copy, or from nothing when the page lacks the message; an
        // edit then has no effect until a put supplies one.
        std::optional<Message> value;
        if (auto found = byId.find(id); found != byId.end())
            value = *found;
        for (const RecordedChange& recorded : it.value()) {
            // With page.event at 40, a change carried by event 40 is already in the page and
            // skipped, while 41 is replayed. A change without an event id is replayed too.
            const bool newer = !page.event || !recorded.at || *recorded.at > *page.event;
            if (!newer)
                continue;
            switch (recorded.change.kind) {
            case Change::Kind::put:
                value = recorded.change.message;
                break;
            case Change::Kind::edit:
                if (value && recorded.change.edit)
                    recorded.change.edit(*value);
                break;
            case Change::Kind::remove:
                value.reset();
                break;
            }
        }
        if (value) {
            if (!byId.contains(id))
                order.append(id);
            byId.insert(id, std::move(*value));
        } else {
            // The id may stay in order; the loop that builds the result skips ids that byId no
            // longer holds.
            byId.remove(id);
        }
    }

    MergedThread out;
    bool keptOlder = false;
    if (since) {
        // With since at 50, a held message with seq 49 that the page lacks is kept, while one with
        // seq 50 is left to the page.
        for (const Message& m : current) {
            if (m.seq < *since && !byId.contains(m.id)) {
                out.messages.append(m);
                keptOlder = true;
            }
        }
    }
    out.messages.reserve(out.messages.size() + byId.size());
    for (const QString& id : order) {
        auto found = byId.find(id);
        if (found == byId.end())
            continue;
        out.messages.append(std::move(*found));
        byId.erase(found); // an id listed twice is taken once
    }
    sortMessages(out.messages);
    // Once older messages are kept, page.more no longer describes what lies before the start of
    // the thread, so the thread's own flag stands.
    out.olderOnServer = keptOlder ? currentOlder : page.more;
    return out;
}

std::optional<MergedThread> prependEarlierPage(const QList<Message>& messages, bool olderOnServer,
                                               const QList<Message>& current)
{
    // A thread starting at seq 20 takes 18 and 19 from a page of 18 to 20. For an empty thread the
    // limit is the largest qint64.
    const qint64 first = current.isEmpty() ? std::numeric_limits<qint64>::max() : current.first().seq;
    MergedThread out;
    for (const Message& m : messages) {
        if (m.seq < first)
            out.messages.append(m);
    }
    if (!current.isEmpty() && out.messages.isEmpty())
        return std::nullopt;
    out.messages.append(current);
    out.olderOnServer = olderOnServer;
    return out;
}

void mergeAnsweredPrompt(Message& message, const QString& promptId, const PlacedPart& returned)
{
    const PromptPart* answer = returned.part.as<PromptPart>();
    if (!answer)
        return;
    for (qsizetype i = 0; i < message.parts.size(); ++i) {
        const PlacedPart own = message.parts.at(i);
        if (own.id() != promptId)
            continue;
        const PromptPart* ownPrompt = own.part.as<PromptPart>();
        if (!ownPrompt)
            return;
        if (!answer->questions.isEmpty()) {
            message.upsertPart(returned);
            return;
        }
        // A prompt that is already settled keeps its state, so a late answer cannot overwrite it.
        if (ownPrompt->state != PromptPart::State::open)
            return;
        // Copied from the own prompt so that its questions survive; the returned one has none to
        // offer.
        PromptPart updated = *ownPrompt;
        updated.state = answer->state;
        message.upsertPart(PlacedPart{Part(std::move(updated)), own.at});
        return;
    }
}

} // namespace ostrel
