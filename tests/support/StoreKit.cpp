/*
 * Runs store tasks to their end under the event loop, builds a store over fakes, and writes the
 * JSON a server would send. The rig keeps its preferences, scheduler and neighbours for its whole
 * life while the store itself can be replaced, so state saved in the preferences carries over. The
 * JSON builders nest: agents go into a state document, messages into a page, and either can be
 * turned into bytes or an event.
 */
#include "support/StoreKit.h"

#include <QJsonDocument>
#include <QTest>

#include "model/ServerSettings.h"

namespace ostrel::test {

namespace {

QCoro::Task<> markDone(QCoro::Task<> task, std::shared_ptr<bool> done)
{
    co_await task;
    *done = true;
}

} // namespace

bool awaitDone(QCoro::Task<>&& task, std::chrono::milliseconds limit)
{
    // Shared with the coroutine, so a task that finishes after the limit still writes to live
    // memory.
    auto done = std::make_shared<bool>(false);
    // A QCoro task starts at once and runs on when its handle is dropped, so the result need not
    // be kept.
    markDone(std::move(task), done);
    return QTest::qWaitFor([&] { return *done; }, int(limit.count()));
}

StoreRig::StoreRig(std::optional<QUrl> url, QString scope, std::optional<LaunchGuard::Mode::Kind> mode,
                   std::shared_ptr<DeviceSession> device)
{
    defaults = std::make_unique<Defaults>(QStringLiteral("store-tests"), QStringList{}, folder.path());
    remake(std::move(url), std::move(scope), mode, std::move(device));
}

void StoreRig::remake(std::optional<QUrl> url, QString scope, std::optional<LaunchGuard::Mode::Kind> mode,
                      std::shared_ptr<DeviceSession> device)
{
    // The old store goes before the new one is built, so two never use the same preferences at
    // once. Pointers to the old store are dead from here on.
    store.reset();
    // Kept for `with`, which rebuilds from them; copied here because the arguments are moved away
    // at the end.
    m_url = url;
    m_scope = scope;
    m_mode = mode;
    m_device = device;
    OstrelStore::Services services;
    services.defaults = defaults.get();
    services.scheduler = &scheduler;
    services.hosted = &neighbours;
    services.notifications = &neighbours;
    services.looks = &neighbours;
    services.launchMode = mode;
    if (m_added)
        m_added(services);
    store = std::make_unique<OstrelStore>(std::move(url), std::move(scope), services, std::move(device));
}

StoreRig& StoreRig::with(const std::function<void(OstrelStore::Services&)>& add)
{
    auto earlier = m_added;
    // Additions pile up over calls and run in the order given, after the rig's own fakes are set,
    // so a later one can replace an earlier choice.
    m_added = [earlier, add](OstrelStore::Services& services) {
        if (earlier)
            earlier(services);
        add(services);
    };
    remake(m_url, m_scope, m_mode, m_device);
    return *this;
}

QJsonObject agentJson(const QString& id, const QString& name, const QString& state)
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name.isEmpty() ? id : name},
        {QStringLiteral("kind"), QStringLiteral("codex")},
        {QStringLiteral("config"), QJsonObject{}},
        {QStringLiteral("color"), QStringLiteral("#336699")},
        {QStringLiteral("busy"), false},
        {QStringLiteral("state"), state},
        {QStringLiteral("runsOn"), QJsonObject{}},
        {QStringLiteral("createdAt"), QStringLiteral("2024-05-01T10:00:00Z")},
    };
}

QJsonObject messageJson(const QString& id, const QString& agentId, qint64 seq, const QString& text,
                        const QString& role, const QString& status)
{
    // The seconds are `seq` modulo 60: 7 gives 10:00:07 and 61 gives 10:00:01, so times repeat and
    // do not follow `seq` past 59.
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("seq"), seq},
        {QStringLiteral("agentId"), agentId},
        {QStringLiteral("role"), role},
        {QStringLiteral("text"), text},
        {QStringLiteral("status"), status},
        {QStringLiteral("createdAt"), QStringLiteral("2024-05-01T10:00:%1Z").arg(seq % 60, 2, 10, QChar(u'0'))},
    };
}

QJsonObject stateJson(const QStringList& agentIds, std::optional<QString> lead, const QJsonObject& extra)
{
    QJsonArray agents;
    for (const QString& id : agentIds)
        agents.append(agentJson(id));
    QJsonObject state{
        {QStringLiteral("agents"), agents},
        {QStringLiteral("settings"), ServerSettings{}.toJson()},
        {QStringLiteral("version"), QStringLiteral("1.4.0")},
        {QStringLiteral("build"), QStringLiteral("140")},
        {QStringLiteral("workspace"),
         QJsonObject{{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:8801")},
                     {QStringLiteral("backend"), QJsonObject{{QStringLiteral("state"), QStringLiteral("none")}}}}},
        {QStringLiteral("installed"), QJsonObject{}},
    };
    // Without a lead the key is left out, not written as null.
    if (lead)
        state.insert(QStringLiteral("leadAgentId"), *lead);
    // Laid over last and by whole top-level key: an extra "workspace" replaces the default one
    // entirely, backend included.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        state.insert(it.key(), it.value());
    return state;
}

QJsonObject pageJson(const QList<QJsonObject>& messages, bool more, std::optional<qint64> event)
{
    QJsonArray list;
    for (const QJsonObject& m : messages)
        list.append(m);
    QJsonObject page{{QStringLiteral("messages"), list}, {QStringLiteral("more"), more}};
    if (event)
        page.insert(QStringLiteral("event"), *event);
    return page;
}

QByteArray bytes(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

ServerEvent serverEvent(const QString& name, const QJsonObject& data, std::optional<qint64> id)
{
    return ServerEvent{name, bytes(data), id};
}

AppInfo appInfo(const QJsonObject& state)
{
    // A document that does not decode ends the test process with the decoder's message, so callers
    // get no failure to handle.
    auto decoded = AppInfo::fromJson(state);
    if (!decoded)
        qFatal("bad state document in a test: %s", qPrintable(decoded.error().describe()));
    return *decoded;
}

} // namespace ostrel::test
