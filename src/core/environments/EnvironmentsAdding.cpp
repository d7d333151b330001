// Environments: adding, pairing, renaming and cycling, and the welcome
// screen's actions.

#include "api/OstrelClient.h"
#include "environments/Environments.h"
#include "api/PairingError.h"
#include "model/Characters.h"
#include "platform/DeviceKeyStore.h"
#include "services/LocalServerControl.h"

namespace ostrel {

namespace {

// Counted in characters as `firstCharacters` cuts them, and applied when the user renames an
// environment.
constexpr qsizetype kLongestName = 40;

OstrelError plainError(QString message, std::optional<QString> code = std::nullopt)
{
    return OstrelError{std::move(message), std::move(code), std::nullopt};
}

OstrelError unusableAddress()
{
    return plainError(QStringLiteral("Enter the address Ostrel runs on, such as https://studio.example.com:8800."));
}

} // namespace

OstrelError Environments::pinnedError() const
{
    // Reads `m_pinned` without a check, so call it only after finding that a pinned address is
    // set, as each caller here does.
    return plainError(QStringLiteral("Ostrel Preview only connects to the preview server at ")
                      + OstrelClient::absoluteText(*m_pinned) + u'.');
}

SavedEnvironment Environments::useThisComputer()
{
    // In a pinned launch the pinned server stands in for this computer, since no other address may
    // be listed.
    const QUrl address = m_pinned.value_or(localURL());
    if (auto index = indexOfURL(address)) {
        const SavedEnvironment found = m_list.at(*index);
        select(found.id);
        return found;
    }
    // The empty name makes `addEnvironment` use `defaultName`, which gives "This Computer" for the
    // local address.
    return addEnvironment(address, QString(), std::nullopt);
}

QCoro::Task<Result<SavedEnvironment, OstrelError>> Environments::add(QString address, QString name)
{
    // Normalizing comes first because both the pinned check and the list search compare whole
    // addresses.
    const std::optional<QUrl> url = OstrelClient::normalizeAddress(address);
    if (!url)
        co_return unusableAddress();
    if (m_pinned && *url != *m_pinned)
        co_return pinnedError();
    // A listed server is selected without a probe, so this works even while it is down.
    if (auto index = indexOfURL(*url)) {
        const SavedEnvironment found = m_list.at(*index);
        select(found.id);
        co_return found;
    }

    QPointer<Environments> self(this);
    // A copy, so that `setProbe` during the wait cannot replace the function whose task is still
    // running.
    const Probe probe = m_probe;
    auto answered = co_await probe(*url);
    if (!answered)
        co_return answered.error();
    // The environments may have been destroyed during the wait. From here on members are reached
    // through `self`, never through `this`.
    if (!self)
        co_return plainError(QStringLiteral("Ostrel closed before the server was added."));
    // Another add of the same address may have finished during the probe.
    if (auto index = self->indexOfURL(*url)) {
        const SavedEnvironment found = self->m_list.at(*index);
        self->select(found.id);
        co_return found;
    }
    co_return self->addEnvironment(*url, name, std::nullopt);
}

SavedEnvironment Environments::addEnvironment(const QUrl& address, const QString& name,
                                              std::optional<DevicePairing> pairing)
{
    const QString trimmed = name.trimmed();
    SavedEnvironment environment{QUuid::createUuid(), trimmed.isEmpty() ? defaultName(address) : trimmed, address,
                                 std::move(pairing)};
    // The store is built before the entry is listed, so a failure to make it leaves the list as it
    // was.
    Slot slot = makeStore(environment, sessionFor(environment.pairing));
    // Refers to the store on the heap, not to the slot, so it stays valid when the slot is moved
    // into the map.
    OstrelStore& store = *slot.store;
    m_stores.emplace(environment.id, std::move(slot));
    m_list.append(environment);
    // Sent once both the store and the entry are in place: a listener that looks up the new id
    // gets its own store, not the idle one.
    emit listChanged();
    // Before `start()` has run the store stays still, and `start()` picks it up later.
    if (m_started)
        resume(store);
    // Moves the store on screen, announces the selection and saves the list with the new entry.
    select(environment.id);
    return environment;
}

QCoro::Task<std::optional<OstrelError>> Environments::checkInvitation(QUrl url)
{
    if (m_pinned && url != *m_pinned)
        co_return pinnedError();
    // A listed server needs no probe: `addPaired` will update its entry instead of adding one.
    if (indexOfURL(url))
        co_return std::nullopt;
    // Copied before the wait. Nothing after it touches a member, so no guard on `this` is needed.
    const Probe probe = m_probe;
    auto answered = co_await probe(url);
    if (!answered)
        co_return answered.error();
    co_return std::nullopt;
}

Result<SavedEnvironment, OstrelError> Environments::addPaired(const DevicePairing& pairing)
{
    // The origin is text from the pairing. Normalized, it matches the address under which the same
    // server may already be listed.
    const std::optional<QUrl> url = OstrelClient::normalizeAddress(pairing.origin);
    if (!url)
        return PairingError::refused();
    if (m_pinned && *url != *m_pinned)
        return pinnedError();
    const std::optional<qsizetype> index = indexOfURL(*url);
    // A new server gets its session inside `makeStore`, so no handover is needed.
    if (!index)
        return addEnvironment(*url, QString(), pairing);

    SavedEnvironment& environment = m_list[*index];
    // The same key id keeps its key; a new one makes the old key useless.
    if (environment.pairing && environment.pairing->keyID != pairing.keyID)
        m_inputs.keys->deleteKey(environment.pairing->keyID);
    environment.pairing = pairing;
    // Copied because listeners of `listChanged` may alter the list, after which the reference
    // `environment` may no longer be used.
    const QUuid id = environment.id;
    emit listChanged();
    // Handed over before selecting, so that views which follow the selection find the store with
    // its new session.
    handOverDevice(id, sessionFor(pairing));
    select(id);
    return m_list.at(*indexOf(id));
}

void Environments::rename(const QUuid& id, const QString& name)
{
    if (m_pinned)
        return;
    const QString trimmed = name.trimmed();
    // A name of spaces alone leaves the old name; it does not bring back the default one.
    if (trimmed.isEmpty())
        return;
    const std::optional<qsizetype> index = indexOf(id);
    if (!index)
        return;
    const QString shortened = firstCharacters(trimmed, kLongestName);
    // Compared after cutting, so a longer text that shortens to the present name causes no signal
    // and no write.
    if (m_list[*index].name == shortened)
        return;
    m_list[*index].name = shortened;
    emit listChanged();
    save();
}

bool Environments::cycle(int offset)
{
    const qsizetype n = m_list.size();
    if (n < 2)
        return false;
    // A selection that is missing or not listed counts as the first entry.
    qsizetype current = 0;
    if (m_selection.id)
        current = indexOf(*m_selection.id).value_or(0);
    const qsizetype step = offset % n; // keeps the sign of offset
    // Adding `n` keeps the sum from being negative. With 3 environments at index 0, offset -4
    // gives step -1 and (0 - 1 + 3) % 3 = 2, the last one.
    const qsizetype next = ((current + step) + n) % n;
    select(m_list.at(next).id);
    return true;
}

QString Environments::defaultName(const QUrl& address)
{
    const QString host = address.host(QUrl::FullyEncoded);
    if (OstrelClient::isLoopback(address)) {
        // The plain name is kept for the one local address. Other loopback servers carry their
        // port: port 9000 gives "This Computer (9000)", and an address without a port shows 80.
        if (address == localURL())
            return QStringLiteral("This Computer");
        return QStringLiteral("This Computer (%1)").arg(address.port(80));
    }
    const QString start = host.isEmpty() ? QStringLiteral("Ostrel") : host;
    if (std::all_of(start.begin(), start.end(), [](QChar c) { return c.isNumber() || c == u'.'; }))
        return start;
    // A colon in a host means an IPv6 address, which has no labels to cut.
    if (start.contains(u':'))
        return start;
    const QStringList labels = start.split(u'.', Qt::SkipEmptyParts);
    // The first label is the short name: "studio.example.com" gives "studio".
    return labels.isEmpty() ? start : labels.first();
}

// ---- the welcome screen's actions ------------------------------------------------

QCoro::Task<std::optional<QString>> Environments::runOnThisComputer()
{
    QPointer<Environments> self(this);
    // Taken before the wait and required to outlive the environments, so the call needs nothing
    // from `this` once it is running.
    LocalServerControl* server = m_inputs.localServer;
    const std::optional<OstrelError> failure = co_await server->turnOn(localURL());
    if (failure)
        co_return failure->message;
    // When the environments are gone the server is still on, so this reports no failure and merely
    // selects nothing.
    if (self)
        self->useThisComputer();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> Environments::add(QString address)
{
    // The second argument picks the overload that returns a `Result`. Its empty name means the
    // default one.
    auto added = co_await add(std::move(address), QString());
    if (!added)
        co_return added.error().message;
    co_return std::nullopt;
}

QCoro::Task<bool> Environments::adoptRunningServer()
{
    // Only the owner's own launch looks at this computer's address.
    if (m_inputs.launchMode != LaunchGuard::Mode::Kind::normal)
        co_return false;
    QPointer<Environments> self(this);
    const Probe probe = m_probe;
    auto answered = co_await probe(localURL());
    // Both cases answer false: no server replied, or there are no environments left to select in.
    if (!answered || !self)
        co_return false;
    self->useThisComputer();
    co_return true;
}

} // namespace ostrel
