/*
 * Builds the values composer tests need from a few strings. Attachment records go through the
 * app's own JSON parser, pending files wrap such a record, and a filled composer is set up through
 * the store's restore call. Server replies are made ready to send, and the fake server's log can
 * be narrowed to one method and path.
 */
#pragma once
// Helpers of the tests of the composer and the chat's operations: the
// requests a fake server logged, attachment records, and composer contents.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include "store/MessageActions.h"
#include "store/OstrelStore.h"
#include "support/FakeServer.h"
#include "support/StoreKit.h"
#include "support/TestHelpers.h"

namespace ostrel::test {

// Both method and path must match exactly. Matches keep the order of the log, and the list is
// empty when nothing matched.
inline QList<RecordedRequest> requestsTo(const FakeServer& server, const QByteArray& method, const QByteArray& path)
{
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : server.requests()) {
        if (r.method == method && r.path() == path)
            out.append(r);
    }
    return out;
}

inline QJsonObject attachmentJson(const QString& id, const QString& name, const QString& type, qint64 size = 3,
                                  std::optional<bool> removed = std::nullopt)
{
    QJsonObject out{{"id", id}, {"name", name}, {"type", type}, {"size", size}};
    // The key is written only when a value is given, so a record without "removed" and one with
    // "removed": false can both be tested.
    if (removed)
        out.insert("removed", *removed);
    return out;
}

inline FileAttachment attachment(const QString& id, const QString& name = QStringLiteral("a.txt"),
                                 const QString& type = QStringLiteral("text/plain"))
{
    return FileAttachment::fromJson(attachmentJson(id, name, type)).value();
}

// A pending file whose upload has finished.
inline PendingFile uploadedFile(const QString& attachmentId, const QString& name = QStringLiteral("a.txt"))
{
    PendingFile file;
    file.id = QUuid::createUuid();
    file.name = name;
    // Equal to the default size in attachmentJson, so the file and its attachment record agree.
    file.size = 3;
    file.attachment = attachment(attachmentId, name);
    return file;
}

// The quoted agent is fixed as "a2", whichever agent's composer the quote goes into.
inline Quote quoteOf(const QString& id, const QString& text, bool excerpt)
{
    Quote quote;
    quote.id = id;
    quote.role = MessageRole::agent;
    quote.fromAgentId = QStringLiteral("a2");
    quote.text = text;
    quote.excerpt = excerpt;
    return quote;
}

// Puts a draft, a quote and files into the agent's composer.
inline void fillComposer(OstrelStore& store, const QString& agentId, const QString& draft,
                         std::optional<Quote> quote = std::nullopt, QList<PendingFile> files = {})
{
    store.composer()->restoreToComposer(UnsentMessage::compose(draft, std::move(quote), std::move(files), false), agentId);
}

// The sentence travels in the body as {"error": sentence}, next to the given status.
inline FakeReply failure(int status, const QString& sentence)
{
    return FakeReply::json(status, bytes(QJsonObject{{"error", sentence}}));
}

inline FakeReply messageReply(const QString& id, const QString& agentId)
{
    return FakeReply::json(200, bytes(QJsonObject{{"message", messageJson(id, agentId, 1, "x", "user")}}));
}

} // namespace ostrel::test
