// The Workspace endpoints of OstrelClient (history, versions, logs, looks)
// and those for files on the server's machine that messages mention.

#include "api/OstrelClient.h"

namespace ostrel {

namespace {

// One checked path of a files check; a kind other than "file" or
// "directory" makes the whole reply unreadable.
struct Named {
    // The initial value never stands in for a missing kind: fromJson reads "kind" as required.
    RelativeFilesKind kind = RelativeFilesKind::file;

    static json::Decoded<Named> fromJson(const QJsonValue& value)
    {
        json::ObjectReader r(value);
        Named out;
        r.required(QStringLiteral("kind"), out.kind);
        return r.finish(std::move(out));
    }
    bool operator==(const Named&) const = default;
};

// Judges whole code points, so a letter outside the 16-bit range is one character here and not two
// surrogates. Combining marks pass as well, which keeps an accent typed as a separate character
// beside its letter: "e" followed by U+0301 stays as it is.
bool keptInImageQuery(char32_t c)
{
    if (QChar::isLetterOrNumber(c))
        return true;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// Everything but letters, marks and digits percent-encoded, "-", ".", "_"
// and "/" included. None for text that is not valid UTF-16.
std::optional<QString> encodeForImageQuery(const QString& text)
{
    // Has to come before toUcs4, which puts a replacement character where a surrogate has no
    // partner; the text would then name another file without any error.
    if (!text.isValidUtf16())
        return std::nullopt;
    QString out;
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        if (keptInImageQuery(c)) {
            out += one;
            continue;
        }
        // A character outside the kept set is written byte by byte from its UTF-8 form: "/"
        // becomes "%2F". The uchar cast keeps bytes from 0x80 up from turning into negative
        // numbers, and the width of 2 with a zero fill turns a newline into "%0A" and not "%A".
        for (const char byte : one.toUtf8())
            out += QStringLiteral("%%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

} // namespace

ApiTask<QList<Commit>> OstrelClient::fetchWorkspaceHistory() const
{
    auto reply =
        co_await send<ReplyWith<"commits", QList<Commit>>>(ApiRequest::get(QStringLiteral("/workspace/history")));
    if (!reply)
        co_return reply.error();
    co_return std::move(reply->value);
}

// The hash becomes part of the address, so apiPath has to accept it first; when it does not, its
// error is returned and no request goes out.
ApiTask<QString> OstrelClient::fetchWorkspaceVersion(QString hash) const
{
    auto path = apiPath(u"/workspace/versions/%1", {hash});
    if (!path)
        co_return path.error();
    auto reply = co_await send<ReplyWith<"diff", QString>>(ApiRequest::get(*path));
    if (!reply)
        co_return reply.error();
    co_return std::move(reply->value);
}

// Here the hash travels in the body, so there is no path to build that could fail. The caller
// learns only whether the request succeeded.
ApiTask<Ignored> OstrelClient::restoreWorkspace(QString hash) const
{
    return sendJSON<Ignored>("POST", QStringLiteral("/workspace/restore"), QJsonObject{{QStringLiteral("hash"), hash}});
}

ApiTask<WorkspaceLogs> OstrelClient::fetchWorkspaceLogs() const
{
    return send<WorkspaceLogs>(ApiRequest::get(QStringLiteral("/workspace/logs")));
}

ApiTask<QMap<QString, RelativeFilesKind>> OstrelClient::checkFiles(QList<QString> paths) const
{
    const QJsonObject body{{QStringLiteral("paths"), json::write(paths)}};
    auto reply =
        co_await sendJSON<ReplyWith<"files", QMap<QString, Named>>>("POST", QStringLiteral("/files/check"), body);
    if (!reply)
        co_return reply.error();
    // Unwraps each Named to its bare kind. The keys are those of the reply, so a path the server
    // leaves out has no entry here, and a caller must not take every asked path to be present.
    QMap<QString, RelativeFilesKind> kinds;
    for (auto it = reply->value.cbegin(); it != reply->value.cend(); ++it)
        kinds.insert(it.key(), it.value().kind);
    co_return kinds;
}

ApiTask<RelativeFilesPreviewable> OstrelClient::fetchPreviewableFiles(QString messageId, QList<QString> paths) const
{
    return sendJSON<RelativeFilesPreviewable>(
        "POST", QStringLiteral("/files/previewable"),
        QJsonObject{{QStringLiteral("message"), messageId}, {QStringLiteral("paths"), json::write(paths)}});
}

// The last path segment is the text of the enum value and not free text, which is why it is
// appended without apiPath. The file's path goes in the body.
ApiTask<Ignored> OstrelClient::openFile(RelativeFilesAction action, QString path) const
{
    return sendJSON<Ignored>("POST", QStringLiteral("/files/") + json::enumText(action),
                             QJsonObject{{QStringLiteral("path"), path}});
}

std::optional<QUrl> OstrelClient::fileImageURL(const QString& messageId, const QString& path) const
{
    const std::optional<QString> message = encodeForImageQuery(messageId);
    const std::optional<QString> file = encodeForImageQuery(path);
    if (!message || !file)
        return std::nullopt;
    auto base = addressOf(QStringLiteral("/files/image"));
    if (!base)
        return std::nullopt;
    // Both values are already encoded, so the address is put together as text: message "m1" and
    // path "a b/c.png" give "?message=m1&path=a%20b%2Fc%2Epng". An "&" or "=" inside a path
    // therefore cannot end its parameter. StrictMode makes QUrl reject a malformed address where
    // the tolerant mode would try to mend it.
    const QUrl url(absoluteText(*base) + QStringLiteral("?message=") + *message +
                       QStringLiteral("&path=") + *file,
                   QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// Answers a look with its picture; sendLookFailure posts to the same address, and the keys of the
// body tell the two apart. The early co_return makes this a coroutine, so the request's task has
// to be awaited and cannot simply be returned.
ApiTask<Ignored> OstrelClient::sendLookPicture(QString lookId, QByteArray png, LookAppearance appearance) const
{
    auto path = apiPath(u"/workspace/looks/%1", {lookId});
    if (!path)
        co_return path.error();
    // JSON strings cannot hold raw bytes, hence Base64, whose ASCII output passes through
    // fromLatin1 unchanged.
    const QJsonObject body{{QStringLiteral("png"), QString::fromLatin1(png.toBase64())},
                           {QStringLiteral("appearance"), json::enumText(appearance)}};
    co_return co_await sendJSON<Ignored>("POST", *path, body);
}

// The counterpart of sendLookPicture: the same address for the same look, with an "error" key in
// place of "png" and "appearance".
ApiTask<Ignored> OstrelClient::sendLookFailure(QString lookId, QString error) const
{
    auto path = apiPath(u"/workspace/looks/%1", {lookId});
    if (!path)
        co_return path.error();
    const QJsonObject body{{QStringLiteral("error"), error}};
    co_return co_await sendJSON<Ignored>("POST", *path, body);
}

} // namespace ostrel
