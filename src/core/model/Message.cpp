/*
 * Turns chat records from the server's JSON into plain values and, for most of them, back again.
 * Each fromJson fills a local record through an ObjectReader, whose method per key decides what a
 * missing or broken value does, and finish() then yields the record or the error. Nested records
 * decode through their own fromJson, so a page reads whole messages and a message reads its quote
 * and activity steps. No state is shared between calls.
 */
#include "model/Message.h"

namespace ostrel {

json::Decoded<Activity> Activity::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    Activity a;
    r.required(QStringLiteral("label"), a.label);
    r.optional(QStringLiteral("detail"), a.detail);
    return r.finish(std::move(a));
}

QJsonObject Activity::toJson() const
{
    return json::ObjectWriter().put(QStringLiteral("label"), label).put(QStringLiteral("detail"), detail);
}

json::Decoded<Quote> Quote::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    Quote q;
    r.required(QStringLiteral("id"), q.id);
    r.required(QStringLiteral("role"), q.role);
    r.optional(QStringLiteral("fromAgentId"), q.fromAgentId);
    r.required(QStringLiteral("text"), q.text);
    r.required(QStringLiteral("excerpt"), q.excerpt);
    return r.finish(std::move(q));
}

QJsonObject Quote::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("id"), id)
        .put(QStringLiteral("role"), role)
        .put(QStringLiteral("fromAgentId"), fromAgentId)
        .put(QStringLiteral("text"), text)
        .put(QStringLiteral("excerpt"), excerpt);
}

// Both conditions count: an agent reply that ended in error gives false, and so does a user
// message that is still waiting or queued.
bool Message::isFailedUserMessage() const
{
    return role == MessageRole::user && status == MessageStatus::error;
}

// The reader method chosen for each key sets how forgiving it is, so swapping one changes which
// messages survive. A message that fails here also takes down the MessagePage that contains it.
json::Decoded<Message> Message::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    Message m;
    r.required(QStringLiteral("id"), m.id);
    r.required(QStringLiteral("seq"), m.seq);
    r.required(QStringLiteral("agentId"), m.agentId);
    r.required(QStringLiteral("role"), m.role);
    r.optional(QStringLiteral("fromAgentId"), m.fromAgentId);
    r.required(QStringLiteral("text"), m.text);
    r.defaulted(QStringLiteral("attachments"), m.attachments);
    r.defaulted(QStringLiteral("activity"), m.activity);
    // A part the app cannot read is dropped on its own; parts never fail a message.
    r.lenient(QStringLiteral("parts"), m.parts);
    r.required(QStringLiteral("status"), m.status);
    r.optional(QStringLiteral("error"), m.error);
    r.optional(QStringLiteral("commit"), m.commit);
    // The field is a Boxed<Quote>, not a std::optional, so the quote is read into a local optional
    // and then assigned.
    std::optional<Quote> quote;
    r.tolerant(QStringLiteral("quote"), quote);
    m.quote = quote;
    r.required(QStringLiteral("createdAt"), m.createdAt);
    return r.finish(std::move(m));
}

QJsonObject Message::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("id"), id)
        .put(QStringLiteral("seq"), seq)
        .put(QStringLiteral("agentId"), agentId)
        .put(QStringLiteral("role"), role)
        .put(QStringLiteral("fromAgentId"), fromAgentId)
        .put(QStringLiteral("text"), text)
        .put(QStringLiteral("attachments"), attachments)
        .put(QStringLiteral("activity"), activity)
        .put(QStringLiteral("parts"), parts)
        .put(QStringLiteral("status"), status)
        .put(QStringLiteral("error"), error)
        .put(QStringLiteral("commit"), commit)
        .put(QStringLiteral("quote"), quote.optional())
        .put(QStringLiteral("createdAt"), createdAt);
}

json::Decoded<MessagePage> MessagePage::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    MessagePage page;
    r.required(QStringLiteral("messages"), page.messages);
    // A page without this key counts as the oldest one, as if no earlier messages existed.
    r.defaulted(QStringLiteral("more"), page.more, false);
    r.optional(QStringLiteral("event"), page.event);
    return r.finish(std::move(page));
}

json::Decoded<SearchMatch> SearchMatch::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    SearchMatch s;
    r.required(QStringLiteral("id"), s.id);
    r.required(QStringLiteral("seq"), s.seq);
    return r.finish(std::move(s));
}

} // namespace ostrel
