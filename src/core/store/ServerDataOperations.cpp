// ServerDataOperations: server records the views read or change on demand.

#include "store/ServerDataOperations.h"

#include "store/StoreServices.h"
#include "store/ViaClient.h"

namespace ostrel {

namespace {

// Given when the operations are gone before a request starts. Once a request is under way, its own
// reply is passed on instead.
OstrelError movedOn()
{
    return OstrelError::plain(QStringLiteral("Ostrel moved on before that was done. Nothing was opened."));
}

} // namespace

ServerDataOperations::ServerDataOperations(Context& context, QObject* parent) : QObject(parent), m_context(context)
{
}

// Asked of the context for every request instead of being stored here, because the client can
// change with a reconnect. Null means not connected, so code that uses the result directly has to
// test it first.
OstrelClient* ServerDataOperations::client() const
{
    return m_context.client();
}

// ---- requests that give their reply --------------------------------------------------

ApiTask<QList<Commit>> ServerDataOperations::loadWorkspaceHistory()
{
    return viaClient(client(), [](OstrelClient& client) { return client.fetchWorkspaceHistory(); });
}

ApiTask<QString> ServerDataOperations::loadWorkspaceDiff(QString hash)
{
    // This function is not a coroutine: it hands back the task and its parameters end there. The
    // lambda therefore carries its own copy of hash; a capture by reference would dangle. The
    // other calls with arguments do the same.
    return viaClient(client(), [=](OstrelClient& client) { return client.fetchWorkspaceVersion(hash); });
}

ApiTask<Ignored> ServerDataOperations::restoreWorkspace(QString hash)
{
    return viaClient(client(), [=](OstrelClient& client) { return client.restoreWorkspace(hash); });
}

ApiTask<QList<SecretInfo>> ServerDataOperations::loadSecrets()
{
    return viaClient(client(), [](OstrelClient& client) { return client.fetchSecrets(); });
}

ApiTask<Ignored> ServerDataOperations::saveSecret(QString name, QString value)
{
    // Nothing suspends between this test and the call below, so the second client() still finds
    // the client. After the wait neither this object nor the client is touched.
    if (!client())
        co_return OstrelError::notConnected();
    // Never a description: the server keeps the one it has.
    auto saved = co_await client()->saveSecret(name, value, std::nullopt);
    if (!saved)
        co_return saved.error();
    co_return Ignored{};
}

ApiTask<Ignored> ServerDataOperations::deleteSecret(QString name)
{
    return viaClient(client(), [=](OstrelClient& client) { return client.deleteSecret(name); });
}

ApiTask<StorageInfo> ServerDataOperations::loadStorage(qint64 days)
{
    return viaClient(client(), [=](OstrelClient& client) { return client.fetchStorage(days); });
}

ApiTask<PruneResult> ServerDataOperations::pruneStorage(qint64 days)
{
    return viaClient(client(), [=](OstrelClient& client) { return client.pruneStorage(days); });
}

ApiTask<NetworkInfo> ServerDataOperations::loadNetwork()
{
    return viaClient(client(), [](OstrelClient& client) { return client.fetchNetwork(); });
}

ApiTask<NetworkInfo> ServerDataOperations::setPublicURL(std::optional<QString> serverAddress,
                                                        std::optional<QString> workspaceAddress)
{
    return viaClient(client(),
                     [=](OstrelClient& client) { return client.setNetwork(serverAddress, workspaceAddress); });
}

QCoro::Task<Result<QList<SearchMatch>, OstrelError>> ServerDataOperations::searchChat(QString agentId, QString text)
{
    return viaClient(client(), [=](OstrelClient& client) { return client.searchMessages(agentId, text); });
}

// ---- requests whose reply the store keeps ----------------------------------------------

ApiTask<Ignored> ServerDataOperations::loadUsage(bool refresh)
{
    // The object can be destroyed while the read is on its way, so everything after the wait goes
    // through this weak pointer and not through `this`.
    QPointer<ServerDataOperations> self(this);
    const std::optional<UsageReport>& held = m_context.usageReport();
    // A copy of the boot as it was before the read. `held` refers to the store's own report, which
    // can be replaced during the wait, and would then show the new boot instead of the earlier
    // one.
    const std::optional<QString> earlier = held ? held->boot : std::nullopt;
    std::optional<Result<UsageReport, OstrelError>> read;
    // A reader supplied by the services goes first, so usage can be read even with no client. The
    // local copy keeps the reader alive across the wait.
    if (StoreServiceSet::UsageReader reader = m_context.services().readUsage) {
        read.emplace(co_await reader(refresh));
    } else if (client()) {
        read.emplace(co_await client()->fetchUsage(refresh));
    } else {
        co_return OstrelError::notConnected();
    }
    if (!*read)
        co_return read->error();
    // The read itself succeeded and there is no store left to keep it, so this counts as success.
    if (!self)
        co_return Ignored{};
    // A usage event of another server boot that came in meanwhile is newer
    // than this read.
    const std::optional<UsageReport>& now = self->m_context.usageReport();
    const std::optional<QString> boot = now ? now->boot : std::nullopt;
    // The report is taken if the store's boot did not change during the wait, or if it changed to
    // the boot that was read. Held A, read B, still A: taken, the server restarted. Held A, read
    // A, now B: dropped, as it would put old figures over newer ones. With no report before or
    // after, both are none and the first read is taken.
    if (boot == earlier || boot == (*read)->boot)
        self->m_context.applyUsage(read->value());
    co_return Ignored{};
}

// The order is call, wait, keep, give. `call` is a by-value parameter and so lives in the
// coroutine with its captures until the reply is in, which is what lets callers pass lambdas that
// hold copies of their arguments. A failed reply reaches neither `keep` nor `give`.
template <class T, class Call, class Keep, class Give>
ApiTask<T> ServerDataOperations::keepReply(Call call, Keep keep, Give give)
{
    if (!client())
        co_return OstrelError::notConnected();
    QPointer<ServerDataOperations> self(this);
    auto reply = co_await call(*client());
    if (!reply)
        co_return reply.error();
    // If the operations are gone only the keeping is skipped; the caller still gets its reply.
    if (self)
        keep(self->m_context, *reply);
    T given = give(*reply);
    co_return given;
}

// For requests that answer with a PushStatus: the store shows that status, so no separate read has
// to follow a change, and the caller learns only whether it worked.
template <class Call>
ApiTask<Ignored> ServerDataOperations::updatePush(Call call)
{
    return keepReply<Ignored>(
        std::move(call), [](Context& store, const PushStatus& push) { store.showPush(push); },
        [](const PushStatus&) { return Ignored{}; });
}

ApiTask<Ignored> ServerDataOperations::setPushPreviews(bool previews)
{
    return updatePush([=](OstrelClient& client) { return client.setPushPreviews(previews); });
}

ApiTask<Ignored> ServerDataOperations::savePushKey(QString keyId, QString teamId, QString key)
{
    return updatePush([=](OstrelClient& client) { return client.setPushKey(keyId, teamId, key); });
}

ApiTask<Ignored> ServerDataOperations::deletePushKey()
{
    return updatePush([](OstrelClient& client) { return client.removePushKey(); });
}

ApiTask<Ignored> ServerDataOperations::removePushDevice(QString deviceId)
{
    return updatePush([=](OstrelClient& client) { return client.removePushDevice(deviceId); });
}

ApiTask<QList<PushResult>> ServerDataOperations::sendTestPush()
{
    // The reply has two parts: the push status goes to the store and the results go to the caller,
    // so updatePush, which gives nothing back, does not fit here.
    return keepReply<QList<PushResult>>(
        [](OstrelClient& client) { return client.sendTestPush(); },
        [](Context& store, const auto& reply) { store.showPush(reply.status); },
        [](const auto& reply) { return reply.results; });
}

ApiTask<UpdateInfo> ServerDataOperations::checkServerUpdate()
{
    return keepReply<UpdateInfo>(
        [](OstrelClient& client) { return client.checkServerUpdate(); },
        [](Context& store, const UpdateInfo& update) { store.showUpdate(update); },
        [](const UpdateInfo& update) { return update; });
}

ApiTask<Ignored> ServerDataOperations::resetHealth()
{
    // The deletion answers with a HealthStatus, which the store shows straight away without a
    // second request.
    return keepReply<Ignored>(
        [](OstrelClient& client) { return client.deleteHealthData(); },
        [](Context& store, const HealthStatus& health) { store.showHealth(health); },
        [](const HealthStatus&) { return Ignored{}; });
}

ApiTask<Ignored> ServerDataOperations::saveShortcuts(ShortcutOverrides overrides)
{
    // Without the settings subsystem nothing can be checked or queued,
    // which is as much as not being connected.
    ShortcutSettings* shortcuts = m_context.services().shortcutSettings;
    if (!shortcuts)
        co_return OstrelError::notConnected();
    // Checked before the connection, so overrides that are not valid get their own sentence even
    // while offline. What is queued below is the normalised form, not the overrides as they were
    // passed in.
    auto normalised = shortcuts->validateOverrides(overrides);
    if (!normalised)
        co_return OstrelError::plain(normalised.error());
    if (!client())
        co_return OstrelError::notConnected();
    if (std::optional<QString> refused = m_context.queueShortcuts(std::move(normalised).value()))
        co_return OstrelError::plain(*refused);
    // Success here means queued, not saved: this coroutine waits for nothing, and a later failure
    // to save does not come back through it.
    co_return Ignored{};
}

// ---- relative files ---------------------------------------------------------------------

ApiTask<QMap<QString, RelativeFilesKind>> ServerDataOperations::checkRelativeFiles(Weak self, QList<QString> paths)
{
    // Static, with the owner passed weakly, so that whoever holds this call can outlive the store.
    // The owner has to be tested before its client is asked for. Once the request is made the
    // owner is not needed again, so no second test follows the wait; the two calls below work
    // alike.
    if (!self)
        co_return movedOn();
    if (!self->client())
        co_return OstrelError::notConnected();
    co_return co_await self->client()->checkFiles(paths);
}

ApiTask<RelativeFilesPreviewable> ServerDataOperations::loadPreviewableFiles(Weak self, QString messageId,
                                                                             QList<QString> paths)
{
    if (!self)
        co_return movedOn();
    if (!self->client())
        co_return OstrelError::notConnected();
    co_return co_await self->client()->fetchPreviewableFiles(messageId, paths);
}

ApiTask<Ignored> ServerDataOperations::actOnRelativeFile(Weak self, RelativeFilesAction action, QString path)
{
    if (!self)
        co_return movedOn();
    if (!self->client())
        co_return OstrelError::notConnected();
    co_return co_await self->client()->openFile(action, path);
}

std::optional<QUrl> ServerDataOperations::relativeFileImageURL(const Weak& self, const QString& messageId,
                                                               const QString& path)
{
    // Builds an address without waiting, so there is no error to carry: a missing owner and a
    // missing client both give none.
    if (!self || !self->client())
        return std::nullopt;
    return self->client()->fileImageURL(messageId, path);
}

std::optional<RelativeFilesPermit> ServerDataOperations::relativeFilesPermit(const Weak& self)
{
    if (!self)
        return std::nullopt;
    const Context& store = self->m_context;
    if (!store.isServerOnThisMachine() || !store.serverFiles().actions)
        return std::nullopt;
    // Captured once, so the moment put into the permit is the very one tested here. `pictures` is
    // only passed along and does not decide whether a permit is given.
    const EnvironmentMoment moment = store.captureMoment();
    if (!moment.ready || !moment.visit)
        return std::nullopt;
    return RelativeFilesPermit{moment, store.serverFiles().pictures};
}

// ---- the settings queue's read ------------------------------------------------------------

ApiTask<ServerSettings> ServerDataOperations::readServerSettings(Weak self)
{
    // Has its own sentence because this call serves the saving of settings, where "nothing was
    // opened" would make no sense.
    if (!self)
        co_return OstrelError::plain(QStringLiteral("This Ostrel was removed, so nothing more is saved to it."));
    std::optional<Result<AppInfo, OstrelError>> state;
    // As in loadUsage, a reader from the services comes before the client. The result is handed
    // back and not stored, so the owner is not tested again after the wait.
    if (StoreServiceSet::StateReader reader = self->m_context.services().readState) {
        state.emplace(co_await reader());
    } else if (self->client()) {
        state.emplace(co_await self->client()->fetchState());
    } else {
        co_return OstrelError::notConnected();
    }
    if (!*state)
        co_return state->error();
    // Only the settings leave this function; the rest of the state that was read is dropped with
    // the coroutine.
    ServerSettings settings = (*state)->settings;
    co_return settings;
}

} // namespace ostrel
