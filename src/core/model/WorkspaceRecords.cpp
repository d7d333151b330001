/*
 * Turns the Workspace's records into JSON and back, and sorts a file's status letter into a kind
 * of change. Each `fromJson` fills a default value field by field through one reader, whose
 * `finish` gives the record or the failure; each `toJson` writes the same keys. A key renamed on
 * one side must be renamed on the other, or a written record no longer reads back.
 */
#include "model/WorkspaceRecords.h"

namespace ostrel {

json::Decoded<BackendStatus> BackendStatus::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    BackendStatus b;
    r.required(QStringLiteral("state"), b.state);
    r.optional(QStringLiteral("entry"), b.entry);
    return r.finish(std::move(b));
}

QJsonObject BackendStatus::toJson() const
{
    return json::ObjectWriter().put(QStringLiteral("state"), state).put(QStringLiteral("entry"), entry);
}

json::Decoded<WorkspaceInfo> WorkspaceInfo::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    WorkspaceInfo w;
    r.required(QStringLiteral("url"), w.url);
    r.optional(QStringLiteral("folder"), w.folder);
    // Decoded by BackendStatus itself, so a state word missing from its EnumTable also loses the
    // url read above.
    r.required(QStringLiteral("backend"), w.backend);
    return r.finish(std::move(w));
}

QJsonObject WorkspaceInfo::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("url"), url)
        .put(QStringLiteral("folder"), folder)
        .put(QStringLiteral("backend"), backend);
}

json::Decoded<WorkspacePageError> WorkspacePageError::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    WorkspacePageError e;
    r.required(QStringLiteral("at"), e.at);
    r.required(QStringLiteral("message"), e.message);
    // The two fields a page error may lack; without `at` or `message` the error fails, and with it
    // the WorkspaceLogs that lists it.
    r.optional(QStringLiteral("source"), e.source);
    r.optional(QStringLiteral("page"), e.page);
    return r.finish(std::move(e));
}

QJsonObject WorkspacePageError::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("at"), at)
        .put(QStringLiteral("message"), message)
        .put(QStringLiteral("source"), source)
        .put(QStringLiteral("page"), page);
}

json::Decoded<WorkspaceLogs> WorkspaceLogs::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    WorkspaceLogs l;
    r.required(QStringLiteral("backend"), l.backend);
    r.required(QStringLiteral("logs"), l.logs);
    // Required even when there is nothing to report: no errors must come as an empty list, not as
    // a missing key.
    r.required(QStringLiteral("pageErrors"), l.pageErrors);
    return r.finish(std::move(l));
}

QJsonObject WorkspaceLogs::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("backend"), backend)
        .put(QStringLiteral("logs"), logs)
        .put(QStringLiteral("pageErrors"), pageErrors);
}

// The whole text is compared, case included, so "M", "a" and an empty status all come out as
// modified. The result is derived at each call and not written to JSON; only `status` travels.
CommitFile::Change CommitFile::change() const
{
    if (status == u"A")
        return Change::added;
    if (status == u"D")
        return Change::removed;
    if (status == u"R")
        return Change::renamed;
    return Change::modified;
}

json::Decoded<CommitFile> CommitFile::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    CommitFile f;
    r.required(QStringLiteral("status"), f.status);
    r.required(QStringLiteral("path"), f.path);
    return r.finish(std::move(f));
}

QJsonObject CommitFile::toJson() const
{
    return json::ObjectWriter().put(QStringLiteral("status"), status).put(QStringLiteral("path"), path);
}

json::Decoded<Commit> Commit::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    Commit c;
    r.required(QStringLiteral("hash"), c.hash);
    r.required(QStringLiteral("author"), c.author);
    r.required(QStringLiteral("date"), c.date);
    r.required(QStringLiteral("subject"), c.subject);
    // Each file decodes through CommitFile; one without a path fails the commit.
    r.required(QStringLiteral("files"), c.files);
    return r.finish(std::move(c));
}

QJsonObject Commit::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("hash"), hash)
        .put(QStringLiteral("author"), author)
        .put(QStringLiteral("date"), date)
        .put(QStringLiteral("subject"), subject)
        .put(QStringLiteral("files"), files);
}

} // namespace ostrel
