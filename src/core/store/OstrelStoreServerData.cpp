// OstrelStore: server records the views read or change on demand (Workspace
// history, secrets, storage, usage, addresses, push, updates, Health), what
// the checker of relative file paths is given, the settings read of the save
// queue, and the looks of the Workspace that a server on this machine asks for.

#include <memory>

#include <QNetworkAccessManager>

#include "api/HttpExchange.h"
#include "api/OstrelClient.h"
#include "shell/NetworkAccess.h"
#include "store/OstrelStore.h"
#include "workspace/LookRequest.h"

namespace ostrel {

namespace {


// The refusal that the relative file functions below give once their store pointer has gone null.
// They return it before sending a request, so its promise that nothing was opened holds. A living
// store without a client answers `notConnected` instead.
OstrelError movedOn()
{
    return OstrelError{QStringLiteral("Ostrel moved on before that was done. Nothing was opened."), std::nullopt,
                       std::nullopt};
}

// The picture behind a look, read like any picture on the web: no token.
QCoro::Task<std::optional<QImage>> fetchPicture(QUrl url)
{
    // The manager is a local of the coroutine, so it lives through the wait and while the reply's
    // body is read. It is declared before `exchange` and so is destroyed after it.
    std::unique_ptr<QNetworkAccessManager> manager(NetworkAccess::make(nullptr));
    detail::Outgoing out{url, "GET", {}, {}, kRequestTimeout};
    auto exchange = co_await detail::sendExchange(manager.get(), std::move(out), detail::ReadMode::whole,
                                                  detail::RedirectRule::platform);
    if (!exchange)
        co_return std::nullopt;
    const detail::Exchange& done = **exchange;
    // An error status can still carry a body, such as a 404 page, so anything outside 200 to 299
    // is turned away before decoding.
    if (done.status() < 200 || done.status() > 299 || !done.reply())
        co_return std::nullopt;
    QImage image = QImage::fromData(done.reply()->readAll());
    // `fromData` reports bytes it cannot decode as a null image. Turning that into an empty
    // optional leaves the caller one kind of failure to handle.
    if (image.isNull())
        co_return std::nullopt;
    co_return image;
}

} // namespace

// ---- requests that give their reply --------------------------------------------------

ApiTask<QList<Commit>> OstrelStore::loadWorkspaceHistory()
{
    return viaClient([](OstrelClient& client) { return client.fetchWorkspaceHistory(); });
}

ApiTask<QString> OstrelStore::loadWorkspaceDiff(QString hash)
{
    // This function is not a coroutine, so `hash` ends when it returns. The lambda captures it by
    // value and does not depend on that parameter; the other lambdas here that use arguments do
    // the same.
    return viaClient([=](OstrelClient& client) { return client.fetchWorkspaceVersion(hash); });
}

ApiTask<Ignored> OstrelStore::restoreWorkspace(QString hash)
{
    return viaClient([=](OstrelClient& client) { return client.restoreWorkspace(hash); });
}

ApiTask<QList<SecretInfo>> OstrelStore::loadSecrets()
{
    return viaClient([](OstrelClient& client) { return client.fetchSecrets(); });
}

// After the wait only the local result is read, never the store, so no `QPointer` to the store is
// needed here. The reply itself is dropped and the caller learns just success or failure.
ApiTask<Ignored> OstrelStore::saveSecret(QString name, QString value)
{
    if (!m_client)
        co_return OstrelError::notConnected();
    // Never a description: the server keeps the one it has.
    auto saved = co_await m_client->saveSecret(name, value, std::nullopt);
    if (!saved)
        co_return saved.error();
    co_return Ignored{};
}

ApiTask<Ignored> OstrelStore::deleteSecret(QString name)
{
    return viaClient([=](OstrelClient& client) { return client.deleteSecret(name); });
}

ApiTask<StorageInfo> OstrelStore::loadStorage(qint64 days)
{
    return viaClient([=](OstrelClient& client) { return client.fetchStorage(days); });
}

ApiTask<PruneResult> OstrelStore::pruneStorage(qint64 days)
{
    return viaClient([=](OstrelClient& client) { return client.pruneStorage(days); });
}

ApiTask<NetworkInfo> OstrelStore::loadNetwork()
{
    return viaClient([](OstrelClient& client) { return client.fetchNetwork(); });
}

ApiTask<NetworkInfo> OstrelStore::setPublicURL(std::optional<QString> serverAddress,
                                               std::optional<QString> workspaceAddress)
{
    return viaClient([=](OstrelClient& client) { return client.setNetwork(serverAddress, workspaceAddress); });
}

// ---- requests whose reply the store keeps ----------------------------------------------
//
// Kept whenever they arrive: a reply after a reconnect is still the server's
// latest word on push and updates.

void OstrelStore::setPush(const PushStatus& push)
{
    // The push requests below all bring their reply here, so `m_push` and its change signal are
    // handled in one place. The member is an optional, hence the wrapping.
    assign(m_push, std::optional<PushStatus>(push), &OstrelStore::pushChanged);
}

// Reads a usage report through `m_readUsage` when that is set, otherwise through the client, and
// applies it unless a newer one came first. A failed read leaves the report already held
// untouched.
ApiTask<Ignored> OstrelStore::loadUsage(bool refresh)
{
    QPointer<OstrelStore> self(this);
    // Copied before the wait, because `m_usageReport` can be replaced while the read is under way.
    // Without a report this is empty, and the comparison after the read treats empty as a value
    // like any other.
    const std::optional<QString> earlier = m_usageReport ? m_usageReport->boot : std::nullopt;
    std::optional<Result<UsageReport, OstrelError>> read;
    if (m_readUsage) {
        // The reader is copied into the coroutine's frame, so the callable stays alive through the
        // wait even if the store and its member are destroyed meanwhile.
        UsageReader reader = m_readUsage;
        read.emplace(co_await reader(refresh));
    } else if (m_client) {
        read.emplace(co_await m_client->fetchUsage(refresh));
    } else {
        co_return OstrelError::notConnected();
    }
    if (!*read)
        co_return read->error();
    // The read succeeded but no store is left to keep the report, so this counts as success.
    if (!self)
        co_return Ignored{};
    // A usage event of another server boot that came in meanwhile is newer
    // than this read.
    const std::optional<QString> now = self->m_usageReport ? self->m_usageReport->boot : std::nullopt;
    // Say the report held was of boot A. If it is still A, any reply is applied, even one of boot
    // B. If an event brought B meanwhile, a reply of B is applied, but a late reply of A is
    // dropped, as it would put back the older boot.
    if (now == earlier || now == (*read)->boot)
        self->applyUsage(read->value());
    co_return Ignored{};
}

// The store keeps the status the server replies with, not the `previews` value that was asked for.
// On failure `m_push` stays as it was. The `QPointer` is taken before the wait, since the store
// may be gone after it.
ApiTask<Ignored> OstrelStore::setPushPreviews(bool previews)
{
    if (!m_client)
        co_return OstrelError::notConnected();
    QPointer<OstrelStore> self(this);
    auto push = co_await m_client->setPushPreviews(previews);
    if (!push)
        co_return push.error();
    if (self)
        self->setPush(*push);
    co_return Ignored{};
}

ApiTask<Ignored> OstrelStore::savePushKey(QString keyId, QString teamId, QString key)
{
    if (!m_client)
        co_return OstrelError::notConnected();
    QPointer<OstrelStore> self(this);
    auto push = co_await m_client->setPushKey(keyId, teamId, key);
    if (!push)
        co_return push.error();
    if (self)
        self->setPush(*push);
    co_return Ignored{};
}

ApiTask<Ignored> OstrelStore::deletePushKey()
{
    if (!m_client)
        co_return OstrelError::notConnected();
    QPointer<OstrelStore> self(this);
    auto push = co_await m_client->removePushKey();
    if (!push)
        co_return push.error();
    if (self)
        self->setPush(*push);
    co_return Ignored{};
}

ApiTask<Ignored> OstrelStore::removePushDevice(QString deviceId)
{
    if (!m_client)
        co_return OstrelError::notConnected();
    QPointer<OstrelStore> self(this);
    auto push = co_await m_client->removePushDevice(deviceId);
    if (!push)
        co_return push.error();
    if (self)
        self->setPush(*push);
    co_return Ignored{};
}

// The reply has two parts: the status goes into the store, and the results go only to the caller,
// who gets them even if the store is gone by then.
ApiTask<QList<PushResult>> OstrelStore::sendTestPush()
{
    if (!m_client)
        co_return OstrelError::notConnected();
    QPointer<OstrelStore> self(this);
    auto reply = co_await m_client->sendTestPush();
    if (!reply)
        co_return reply.error();
    if (self)
        self->setPush(reply->status);
    QList<PushResult> results = reply->results;
    co_return results;
}

ApiTask<UpdateInfo> OstrelStore::checkServerUpdate()
{
    if (!m_client)
        co_return OstrelError::notConnected();
    QPointer<OstrelStore> self(this);
    auto update = co_await m_client->checkServerUpdate();
    if (!update)
        co_return update.error();
    // One copy serves both the store and the caller, so the caller still gets the answer when the
    // store has gone during the wait.
    UpdateInfo info = *update;
    if (self)
        self->assign(self->m_update, std::optional<UpdateInfo>(info), &OstrelStore::updateChanged);
    co_return info;
}

ApiTask<Ignored> OstrelStore::resetHealth()
{
    if (!m_client)
        co_return OstrelError::notConnected();
    QPointer<OstrelStore> self(this);
    auto health = co_await m_client->deleteHealthData();
    if (!health)
        co_return health.error();
    // The health status held is replaced by the server's reply to the deletion, not cleared
    // locally, so views show what the server reports afterwards.
    if (self)
        self->assign(self->m_health, std::optional<HealthStatus>(*health), &OstrelStore::healthChanged);
    co_return Ignored{};
}

// ---- relative files ---------------------------------------------------------------------

ApiTask<QMap<QString, RelativeFilesKind>> OstrelStore::checkRelativeFiles(QPointer<OstrelStore> store,
                                                                         QList<QString> paths)
{
    // Works through the pointer it is handed, not `this`, because the store may already be gone
    // when the check is made. The null test must come before `m_client` is touched.
    if (!store)
        co_return movedOn();
    if (!store->m_client)
        co_return OstrelError::notConnected();
    co_return co_await store->m_client->checkFiles(paths);
}

ApiTask<RelativeFilesPreviewable> OstrelStore::loadPreviewableFiles(QPointer<OstrelStore> store, QString messageId,
                                                                    QList<QString> paths)
{
    if (!store)
        co_return movedOn();
    if (!store->m_client)
        co_return OstrelError::notConnected();
    co_return co_await store->m_client->fetchPreviewableFiles(messageId, paths);
}

ApiTask<Ignored> OstrelStore::actOnRelativeFile(QPointer<OstrelStore> store, RelativeFilesAction action,
                                                QString path)
{
    if (!store)
        co_return movedOn();
    if (!store->m_client)
        co_return OstrelError::notConnected();
    co_return co_await store->m_client->openFile(action, path);
}

std::optional<QUrl> OstrelStore::relativeFileImageURL(const QPointer<OstrelStore>& store, const QString& messageId,
                                                      const QString& path)
{
    if (!store || !store->m_client)
        return std::nullopt;
    return store->m_client->fileImageURL(messageId, path);
}

// A permit needs all of these: a living store, a server on this machine, file actions allowed by
// `m_serverFiles`, and a captured moment that is ready and has a turn. If one is missing there is
// no permit.
std::optional<RelativeFilesPermit> OstrelStore::relativeFilesPermit(const QPointer<OstrelStore>& store)
{
    if (!store || !store->isServerOnThisMachine() || !store->m_serverFiles.actions)
        return std::nullopt;
    const EnvironmentMoment moment = store->captureMoment();
    if (!moment.ready || !moment.turn)
        return std::nullopt;
    return RelativeFilesPermit{store->captureMoment(), store->m_serverFiles.pictures};
}

// ---- the settings queue's read ------------------------------------------------------------

ApiTask<ServerSettings> OstrelStore::readServerSettings(QPointer<OstrelStore> store)
{
    if (!store)
        co_return OstrelError{QStringLiteral("This Ostrel was removed, so nothing more is saved to it."),
                              std::nullopt, std::nullopt};
    std::optional<Result<AppInfo, OstrelError>> state;
    if (store->m_readState) {
        // As in `loadUsage`, a reader that is set goes before the client and is copied to outlast
        // the store.
        StateReader reader = store->m_readState;
        state.emplace(co_await reader());
    } else if (store->m_client) {
        state.emplace(co_await store->m_client->fetchState());
    } else {
        co_return OstrelError::notConnected();
    }
    if (!*state)
        co_return state->error();
    // Only the settings part of the state is handed on. The store's own `m_settings` is neither
    // read nor changed here.
    ServerSettings settings = (*state)->settings;
    co_return settings;
}

// ---- looks ----------------------------------------------------------------------------------

std::optional<QUrl> OstrelStore::makeBackgroundURL() const
{
    if (!m_settings.background || !m_client)
        return std::nullopt;
    return m_client->backgroundImageURL(*m_settings.background);
}

void OstrelStore::startLook(const LookRequest& request)
{
    if (!m_client || !m_services.looks || !m_workspace)
        return;
    // Strict mode makes a malformed address invalid, where Qt's default tolerant mode would try to
    // correct it and might open something else.
    const QUrl workspace(m_workspace->url, QUrl::StrictMode);
    if (!workspace.isValid() || workspace.isEmpty())
        return; // the server gets no answer and gives up on the look itself

    // Settled once, so the backdrop's palette and the appearance reported with the picture agree.
    // With the system setting and no `m_systemAppearance` to ask, the look is light.
    bool dark = false;
    switch (m_settings.appearance) {
    case Appearance::dark:
        dark = true;
        break;
    case Appearance::light:
        dark = false;
        break;
    case Appearance::system:
        dark = m_systemAppearance && m_systemAppearance->colorScheme() == ColorScheme::dark;
        break;
    }

    LookOrder order;
    order.workspace = workspace;
    order.dark = dark;
    // Settings, background address and darkness are captured by value as they are now, so a change
    // made while the look is in progress does not mix into it.
    order.backdrop = [settings = m_settings, background = makeBackgroundURL(), dark,
                      renderer = m_lookRenderer](LookJob job, std::optional<LookPlace> place) {
        return drawLookBackdrop(settings, background, dark, renderer, std::move(job), std::move(place));
    };
    // Bound to the client of this moment, not to the store. If `adoptDevice` replaces the client
    // meanwhile, the pointer goes null and `postLookResult` sends nothing, so an old look is not
    // answered through the new session.
    order.deliver = [client = QPointer<OstrelClient>(m_client.get()), id = request.id,
                     dark](Result<QByteArray, QString> outcome) {
        return postLookResult(client, id, dark, std::move(outcome));
    };
    m_services.looks->start(request, std::move(order));
}

QRectF OstrelStore::placeLookPicture(const LookJob& job, const std::optional<LookPlace>& place)
{
    // Drawn for the user's own pane, the look shows the part of the window's
    // background that lies behind that pane.
    if (place && place->size && place->window && place->size->width() == job.size.width()
        && place->size->height() == job.size.height()) {
        // For a window of 1200 by 800 with a 900 by 700 pane at (300, 50), a job of 900 by 700
        // gives (-300, -50, 1200, 800): the picture spans the whole window and is shifted so the
        // pane's part lands at zero. A job of 800 by 700 does not match the pane and gets (0, 0,
        // 800, 700).
        return QRectF(-place->origin.x(), -place->origin.y(), place->window->width(), place->window->height());
    }
    return QRectF(0, 0, job.size.width(), job.size.height());
}

QCoro::Task<std::optional<QImage>> OstrelStore::drawLookBackdrop(ServerSettings settings,
                                                                 std::optional<QUrl> background, bool dark,
                                                                 LookRenderer* renderer, LookJob job,
                                                                 std::optional<LookPlace> place)
{
    LookBackdrop backdrop;
    backdrop.palette = Palette::make(json::enumText(settings.theme), dark, json::enumText(settings.customTheme.base),
                                     settings.customPalette);
    backdrop.dark = dark;
    // A picture that cannot be read leaves the backdrop without it.
    if (background)
        backdrop.picture = co_await fetchPicture(*background);
    backdrop.pictureRect = placeLookPicture(job, place);
    backdrop.size = job.size;
    // Moved last, because the palette above reads the theme and the custom colours from
    // `settings`.
    backdrop.settings = std::move(settings);
    if (!renderer)
        co_return std::nullopt;
    co_return co_await renderer->renderBackdrop(std::move(backdrop));
}

// Sends the server either the picture, marked dark or light, or the failure text, both under the
// look's id.
QCoro::Task<> OstrelStore::postLookResult(QPointer<OstrelClient> client, QString lookId, bool dark,
                                          Result<QByteArray, QString> outcome)
{
    if (!client)
        co_return;
    // A lost answer is not retried: the server times the look out itself.
    if (outcome)
        co_await client->sendLookPicture(lookId, outcome.value(), dark ? LookAppearance::dark : LookAppearance::light);
    else
        co_await client->sendLookFailure(lookId, outcome.error());
}

} // namespace ostrel
