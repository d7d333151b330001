// The chat and message endpoints of OstrelClient.

#include <QRegularExpression>

#include "api/OstrelClient.h"

namespace ostrel {

namespace {

// The query of a chat search: "q=" and the text with everything but the
// characters a query may carry percent-encoded. "&", "=" and "+" are encoded
// too, so the server never reads them as separators or a space.
QString searchQuery(const QString& text)
{
    // The second argument lists what stays as it is, besides letters, digits and "-._~". "a&b c"
    // becomes "q=a%26b%20c" and "1+1=2" becomes "q=1%2B1%3D2". Other text is encoded from its
    // UTF-8 bytes, so the result is plain ASCII and reading it as Latin-1 loses nothing.
    return QStringLiteral("q=") + QString::fromLatin1(QUrl::toPercentEncoding(text, "!$'()*,;:@/?"));
}

} // namespace

ApiTask<AppInfo> OstrelClient::fetchState() const
{
    return send<AppInfo>(ApiRequest::get(QStringLiteral("/state")));
}

ApiTask<MessagePage> OstrelClient::fetchMessages(QString agentId, std::optional<qint64> before,
                                                 std::optional<qint64> since) const
{
    auto path = apiPath(u"/agents/%1/messages", {agentId});
    if (!path)
        co_return path.error();
    // The test is whether a value is present, not whether it is non-zero, so a since of 0 is sent
    // as "?since=0". With since 20 and before 5 the query is "?since=20" alone.
    if (since)
        *path += QStringLiteral("?since=%1").arg(*since);
    else if (before)
        *path += QStringLiteral("?before=%1").arg(*before);
    co_return co_await send<MessagePage>(ApiRequest::get(*path));
}

ApiTask<QList<SearchMatch>> OstrelClient::searchMessages(QString agentId, QString query) const
{
    // The "?" belongs to the fixed template, so the query is added straight after it:
    // "/agents/a1/search?q=tea".
    auto path = apiPath(u"/agents/%1/search?", {agentId});
    if (!path)
        co_return path.error();
    // The server wraps the list in an object under "matches"; ReplyWith reads that one key and
    // leaves the list in value. The other wrapped replies in this class are read the same way.
    auto reply = co_await send<ReplyWith<"matches", QList<SearchMatch>>>(ApiRequest::get(*path + searchQuery(query)));
    if (!reply)
        co_return reply.error();
    // The reply is a local that ends here, so its list is moved out instead of copied.
    co_return std::move(reply->value);
}

ApiTask<Message> OstrelClient::startNewSession(QString agentId, bool notes) const
{
    auto path = apiPath(u"/agents/%1/session", {agentId});
    if (!path)
        co_return path.error();
    // The flag is sent either way; false is written out, not left for the server to assume.
    const QJsonObject body{{QStringLiteral("notes"), notes}};
    auto reply = co_await sendJSON<ReplyWith<"message", Message>>("POST", *path, body);
    if (!reply)
        co_return reply.error();
    co_return std::move(reply->value);
}

ApiTask<Message> OstrelClient::cancelMessage(QString messageId, bool edit) const
{
    auto path = apiPath(u"/messages/%1/cancel", {messageId});
    if (!path)
        co_return path.error();
    // One request serves both uses: with edit false the message is only cancelled.
    const QJsonObject body{{QStringLiteral("edit"), edit}};
    auto reply = co_await sendJSON<ReplyWith<"message", Message>>("POST", *path, body);
    if (!reply)
        co_return reply.error();
    co_return std::move(reply->value);
}

ApiTask<Ignored> OstrelClient::sendMessageNow(QString messageId) const
{
    auto path = apiPath(u"/messages/%1/send-now", {messageId});
    if (!path)
        co_return path.error();
    co_return co_await sendJSON<Ignored>("POST", *path, {});
}

ApiTask<Ignored> OstrelClient::resendMessage(QString messageId) const
{
    auto path = apiPath(u"/messages/%1/resend", {messageId});
    if (!path)
        co_return path.error();
    // Resend and retry both send an empty object to a message's path; the last path segment alone
    // tells the server which is meant.
    co_return co_await sendJSON<Ignored>("POST", *path, {});
}

ApiTask<Ignored> OstrelClient::retryMessage(QString messageId) const
{
    auto path = apiPath(u"/messages/%1/retry", {messageId});
    if (!path)
        co_return path.error();
    co_return co_await sendJSON<Ignored>("POST", *path, {});
}

ApiTask<PlacedPart> OstrelClient::answerPrompt(QString messageId, QString promptId,
                                               std::optional<PromptAnswers> answers) const
{
    // Both ids are encoded as separate segments, and a bad one of either kind ends the call before
    // anything is sent.
    auto path = apiPath(u"/messages/%1/prompts/%2", {messageId, promptId});
    if (!path)
        co_return path.error();
    // The body has exactly one of the two keys. An empty map of answers is present, so it takes
    // the "answers" branch; only an absent one sends {"dismiss": true}.
    const QJsonObject body = answers ? QJsonObject{{QStringLiteral("answers"), json::write(*answers)}}
                                     : QJsonObject{{QStringLiteral("dismiss"), true}};
    auto reply = co_await sendJSON<ReplyWith<"part", PlacedPart>>("POST", *path, body);
    if (!reply)
        co_return reply.error();
    co_return std::move(reply->value);
}

ApiTask<Ignored> OstrelClient::clearChat(QString agentId) const
{
    auto path = apiPath(u"/agents/%1/clear", {agentId});
    if (!path)
        co_return path.error();
    co_return co_await sendJSON<Ignored>("POST", *path, {});
}

ApiTask<Ignored> OstrelClient::deleteAttachment(QString attachmentId) const
{
    auto path = apiPath(u"/attachments/%1", {attachmentId});
    if (!path)
        co_return path.error();
    co_return co_await send<Ignored>(ApiRequest::remove(*path));
}

// Static and free of client state, so the body can be built and examined without a server. The
// pattern is compiled once, on first use. In multiline mode "^" matches at the start of each line,
// and the group keeps the indentation.
QJsonObject OstrelClient::messageBody(const QString& text, const QList<QString>& attachments, bool queue,
                                      const std::optional<Quote>& quote)
{
    // "(*ANY)": a line may end with any line break, not only "\n".
    static const QRegularExpression bullet(QStringLiteral("(*ANY)^([ \\t]*)• "),
                                           QRegularExpression::MultilineOption);
    QString rewritten = text;
    // "  • milk" becomes "  - milk". A bullet inside a line, as in "tea • milk", stays, and so
    // does one with no space after it.
    rewritten.replace(bullet, QStringLiteral("\\1- "));

    json::ObjectWriter body;
    // These three keys are in every body, even when the text or the list of attachments is empty.
    body.put(QStringLiteral("text"), rewritten).put(QStringLiteral("attachments"), attachments).put(
        QStringLiteral("queue"), queue);
    // Without a quote the key is left out altogether, not sent as null.
    if (quote) {
        json::ObjectWriter quoted;
        quoted.put(QStringLiteral("id"), quote->id);
        // The quoted text goes along only when the quote is an excerpt; otherwise the id alone
        // names the message.
        if (quote->excerpt)
            quoted.put(QStringLiteral("text"), quote->text);
        body.put(QStringLiteral("quote"), quoted.object());
    }
    return body;
}

ApiTask<Message> OstrelClient::sendMessage(QString agentId, QString text, QList<QString> attachments, bool queue,
                                           std::optional<Quote> quote) const
{
    auto path = apiPath(u"/agents/%1/messages", {agentId});
    if (!path)
        co_return path.error();
    // messageBody finishes before the request is sent, so the references it takes to this
    // coroutine's arguments are never held across the wait. A plain call here also stays clear of
    // the g++ 12 trap.
    auto reply = co_await sendJSON<ReplyWith<"message", Message>>("POST", *path,
                                                                  messageBody(text, attachments, queue, quote));
    if (!reply)
        co_return reply.error();
    co_return std::move(reply->value);
}

ApiTask<Ignored> OstrelClient::stopAgent(QString agentId) const
{
    auto path = apiPath(u"/agents/%1/stop", {agentId});
    if (!path)
        co_return path.error();
    // A success means the server accepted the request; the reply's content is dropped.
    co_return co_await sendJSON<Ignored>("POST", *path, {});
}

} // namespace ostrel
