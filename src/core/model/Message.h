#pragma once
// One chat message and the records that travel with it: attachments,
// activity steps, the quote it replies to, a page of a chat and a search hit.
//
// Plain values, copied freely, compared field by field (parts included, so any
// change of a part makes a message unequal). Messages are only read from the
// server; writing exists for fixtures and fakes. Decoding is strict except for
// `parts` (broken parts are dropped, a broken list gives none) and `quote`
// (a broken quote gives none).

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "common/Json.h"
#include "model/Boxed.h"
#include "model/FileAttachment.h"
#include "model/Parts.h"

namespace ostrel {

enum class MessageRole {
    user,    // written by the person using the app
    agent,   // a reply of the agent whose chat this is
    peer,    // written by another agent; `fromAgentId` names it
    session, // a session mark in the thread rather than a message
};

template <>
struct json::EnumTable<MessageRole> {
    static constexpr std::array entries{
        std::pair{MessageRole::user, std::string_view("user")},
        std::pair{MessageRole::agent, std::string_view("agent")},
        std::pair{MessageRole::peer, std::string_view("peer")},
        std::pair{MessageRole::session, std::string_view("session")},
    };
};

enum class MessageStatus {
    streaming, // the reply is still being written
    done,
    error,
    stopped, // stopped before it finished
    waiting, // a user message waiting until the agent is free
    queued,  // a user message queued until the agent is free
    unread,  // handed to the agent while it works, read at its next step
};

template <>
struct json::EnumTable<MessageStatus> {
    static constexpr std::array entries{
        std::pair{MessageStatus::streaming, std::string_view("streaming")},
        std::pair{MessageStatus::done, std::string_view("done")},
        std::pair{MessageStatus::error, std::string_view("error")},
        std::pair{MessageStatus::stopped, std::string_view("stopped")},
        std::pair{MessageStatus::waiting, std::string_view("waiting")},
        std::pair{MessageStatus::queued, std::string_view("queued")},
        std::pair{MessageStatus::unread, std::string_view("unread")},
    };
};

// One step the agent reported while working on a reply.
struct Activity {
    Q_GADGET
    QML_VALUE_TYPE(activity)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(std::optional<QString> detail MEMBER detail)

public:
    QString label;
    std::optional<QString> detail;

    static json::Decoded<Activity> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const Activity&) const = default;
};

// The message, or the excerpt of it, that a message replies to.
struct Quote {
    Q_GADGET
    QML_VALUE_TYPE(quote)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(ostrel::MessageRole role MEMBER role)
    Q_PROPERTY(std::optional<QString> fromAgentId MEMBER fromAgentId)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(bool excerpt MEMBER excerpt)

public:
    QString id; // the quoted message's id
    MessageRole role = MessageRole::user;
    std::optional<QString> fromAgentId;
    QString text;
    bool excerpt = false; // true when `text` is only a selected part of the message

    static json::Decoded<Quote> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const Quote&) const = default;
};

struct ReplyPiece; // model/ReplyPieces.h

struct Message {
    Q_GADGET
    QML_VALUE_TYPE(message)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(qint64 seq MEMBER seq)
    Q_PROPERTY(QString agentId MEMBER agentId)
    Q_PROPERTY(ostrel::MessageRole role MEMBER role)
    Q_PROPERTY(std::optional<QString> fromAgentId MEMBER fromAgentId)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QList<FileAttachment> attachments MEMBER attachments)
    Q_PROPERTY(QList<Activity> activity MEMBER activity)
    Q_PROPERTY(QList<PlacedPart> parts MEMBER parts)
    Q_PROPERTY(ostrel::MessageStatus status MEMBER status)
    Q_PROPERTY(std::optional<QString> error MEMBER error)
    Q_PROPERTY(std::optional<QString> commit MEMBER commit)
    Q_PROPERTY(std::optional<ostrel::Quote> quote READ optionalQuote)
    Q_PROPERTY(QString createdAt MEMBER createdAt)

public:
    QString id;
    qint64 seq = 0; // order in the chat: by seq, then createdAt
    QString agentId;
    MessageRole role = MessageRole::user;
    std::optional<QString> fromAgentId;
    QString text; // markdown; part offsets count its UTF-16 code units
    QList<FileAttachment> attachments;
    QList<Activity> activity;
    QList<PlacedPart> parts;
    MessageStatus status = MessageStatus::done;
    std::optional<QString> error;
    std::optional<QString> commit; // the Workspace version the reply produced
    Boxed<Quote> quote; // rarely set: one pointer in every message that has none
    QString createdAt; // ISO-8601, kept as the server wrote it

    // A user message whose sending failed; the chat offers to resend it.
    Q_INVOKABLE bool isFailedUserMessage() const;
    std::optional<Quote> optionalQuote() const { return quote.optional(); }

    // The text cut at the parts' offsets, in reading order (model/ReplyPieces.h).
    QList<ReplyPiece> replyPieces() const;
    // Replaces the first part with the same id, keeping that entry's offset,
    // or appends the part when no id matches.
    void upsertPart(const PlacedPart& placed);

    static json::Decoded<Message> fromJson(const QJsonValue& value);
    // Every required key, the lists always, optional keys only when set.
    QJsonObject toJson() const;
    bool operator==(const Message&) const = default;
};

// One page of a chat. One message that fails to decode fails the page.
struct MessagePage {
    Q_GADGET
    QML_VALUE_TYPE(messagePage)
    Q_PROPERTY(QList<Message> messages MEMBER messages)
    Q_PROPERTY(bool more MEMBER more)
    Q_PROPERTY(std::optional<qint64> event MEMBER event)

public:
    QList<Message> messages;
    bool more = false;            // older messages exist before this page
    std::optional<qint64> event;  // the event id the page is current up to

    static json::Decoded<MessagePage> fromJson(const QJsonValue& value);
    bool operator==(const MessagePage&) const = default;
};

// A message found by a chat search.
struct SearchMatch {
    Q_GADGET
    QML_VALUE_TYPE(searchMatch)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(qint64 seq MEMBER seq)

public:
    QString id;
    qint64 seq = 0;

    static json::Decoded<SearchMatch> fromJson(const QJsonValue& value);
    bool operator==(const SearchMatch&) const = default;
};

} // namespace ostrel
