/*
 * Keeps the server's last answer about its addresses (m_info) beside two editable texts, and
 * derives the section's wording, buttons and Tailscale state from them. A read goes from load
 * through runLoad to apply. The three ways to save meet in saveAddresses, which has prepare check
 * the texts and then starts runSave, whose answer also ends in apply. Nothing can be saved before
 * a first answer has arrived. m_busy lets one save run at a time, while m_loads numbers the reads
 * so that only the newest one counts.
 */
#include "settingspages/OtherDevicesModel.h"

#include "api/OstrelClient.h"
#include "environments/Environments.h"
#include "settingspages/PageTexts.h"
#include "store/ServerDataOperations.h"
#include "store/StoreServer.h"

namespace ostrel {

namespace {

QString trimmedNetworkAddress(const QString& text)
{
    return text.trimmed();
}

bool isBlankAddress(const QString& text)
{
    for (QChar c : text) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

} // namespace

OtherDevicesModel::OtherDevicesModel(QObject* parent) : QObject(parent) {}

// normalizeAddress serves only as a test here: the trimmed text itself is what gets sent. With
// both addresses absent, as from stopAnswering, no check applies and the result has neither
// addresses nor a refusal, which still counts as a save to send.
NetworkSave OtherDevicesModel::prepare(std::optional<QString> publicUrl, std::optional<QString> workspaceUrl)
{
    NetworkSave out;
    if (publicUrl) {
        out.publicUrl = trimmedNetworkAddress(*publicUrl);
        // An address that cannot be read is not sent: the server would keep
        // it, and the Workspace address made from it would be cleared.
        if (!OstrelClient::normalizeAddress(*out.publicUrl))
            return NetworkSave{{}, {}, unusableText};
    }
    if (workspaceUrl)
        out.workspacePublicUrl = trimmedNetworkAddress(*workspaceUrl);
    // For a server address on port 8800 and a blank Workspace field, this fills in port 8801. If
    // no such address can be made, the whole save is refused, the server address included.
    if (out.publicUrl && (!out.workspacePublicUrl || out.workspacePublicUrl->isEmpty())) {
        out.workspacePublicUrl = OstrelClient::nextPortAddress(*out.publicUrl);
        if (!out.workspacePublicUrl)
            return NetworkSave{{}, {}, unusableText};
    }
    return out;
}

void OtherDevicesModel::setStore(OstrelStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    // Another server, or the same one at another address, is read afresh.
    follow(m_storeConnections, store, [this](OstrelStore* followed) {
        // A new machine name matters only to lockLine, so it redraws without reading the addresses
        // again.
        return Connections{connect(followed, &OstrelStore::serverURLChanged, this, &OtherDevicesModel::load),
                           connect(followed->server(), &StoreServer::machineChanged, this, &OtherDevicesModel::changed)};
    });
    emit inputsChanged();
    emit changed();
}

void OtherDevicesModel::setEnvironments(Environments* environments)
{
    if (environments == m_environments)
        return;
    m_environments = environments;
    follow(m_environmentsConnections, environments, this, &OtherDevicesModel::changed, &Environments::listChanged,
           &Environments::selectionChanged);
    emit inputsChanged();
    emit changed();
}

void OtherDevicesModel::setLocked(bool locked)
{
    if (locked == m_locked)
        return;
    m_locked = locked;
    emit inputsChanged();
    emit changed();
}

void OtherDevicesModel::setAddress(const QString& address)
{
    if (address == m_address)
        return;
    m_address = address;
    emit changed();
}

void OtherDevicesModel::setWorkspaceAddress(const QString& address)
{
    if (address == m_workspaceAddress)
        return;
    m_workspaceAddress = address;
    emit changed();
}

void OtherDevicesModel::setError(const QString& error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit changed();
}

QString OtherDevicesModel::footer() const
{
    // Locked is checked first, so it wins when the server's addresses are also fixed; until an
    // answer arrives, an unlocked section shows the general text.
    if (m_locked)
        return QStringLiteral("The addresses this Ostrel answers your other devices at.");
    if (m_info && m_info->fixed)
        return QStringLiteral(
            "These addresses were set where Ostrel is started (OSTREL_PUBLIC_URL), so they are changed there.");
    return QStringLiteral(
        "Ostrel answers only on this computer until it has an address your other devices can reach, such as this "
        "computer’s Tailscale address. The Workspace needs an address of its own: the same name on another port. "
        "Ostrel has no login, so anyone who can reach the address can use your agents: keep it to your own tailnet.");
}

QString OtherDevicesModel::shownAddress() const
{
    return m_info && m_info->publicUrl ? *m_info->publicUrl : QStringLiteral("None");
}

QString OtherDevicesModel::shownWorkspaceAddress() const
{
    return m_info && m_info->workspacePublicUrl ? *m_info->workspacePublicUrl : QStringLiteral("None");
}

QString OtherDevicesModel::lockLine() const
{
    if (!m_locked)
        return {};
    return QStringLiteral("Changed in Ostrel on ") + serverMachineName(m_store, m_environments) + u'.';
}

QString OtherDevicesModel::addressPrompt() const
{
    // The server sees this computer's Tailscale name; without it, a made-up one.
    QString host = QStringLiteral("this-computer.your-tailnet.ts.net");
    // Only the host is taken from the Tailscale address; the prompt's port stays 8800 whatever
    // port that address has.
    if (m_info && m_info->tailscale) {
        const QUrl url(m_info->tailscale->publicUrl);
        if (!url.host().isEmpty())
            host = url.host();
    }
    return QStringLiteral("https://") + host + QStringLiteral(":8800");
}

bool OtherDevicesModel::showsTailscaleButton() const
{
    return m_info && !readOnly() && m_info->tailscale
        && (!m_info->publicUrl || *m_info->publicUrl != m_info->tailscale->publicUrl);
}

bool OtherDevicesModel::saveEnabled() const
{
    if (!m_info || m_busy || isBlankAddress(m_address))
        return false;
    // Compares the text as typed: an added trailing space counts as a change, although prepare
    // trims it. Emptying a saved Workspace field also counts, and saving then fills in the next
    // port.
    const bool unchanged = m_info->publicUrl && *m_info->publicUrl == m_address && m_info->workspacePublicUrl
        && *m_info->workspacePublicUrl == m_workspaceAddress;
    return !unchanged;
}

bool OtherDevicesModel::showsStopAnswering() const
{
    return m_info && !readOnly() && m_info->publicUrl.has_value();
}

bool OtherDevicesModel::tailscaleIsPublic() const
{
    // Tests m_locked and not readOnly(), so the forwarding state also shows for addresses fixed at
    // the server's start. tailscaleState and commands dereference m_info and its tailscale on the
    // strength of this result.
    return !m_locked && m_info && m_info->tailscale && m_info->publicUrl
        && *m_info->publicUrl == m_info->tailscale->publicUrl;
}

OtherDevicesModel::TailscaleState OtherDevicesModel::tailscaleState() const
{
    if (!tailscaleIsPublic())
        return TailscaleState::None;
    return m_info->tailscale->forwarded ? TailscaleState::Forwarded : TailscaleState::NotForwarded;
}

QString OtherDevicesModel::tailscaleAddress() const
{
    return m_info && m_info->tailscale ? m_info->tailscale->publicUrl : QString();
}

QString OtherDevicesModel::forwardedText() const
{
    return QStringLiteral("Tailscale passes both addresses on to Ostrel. On another device, add ") + tailscaleAddress()
        + QStringLiteral(" as an environment.");
}

QStringList OtherDevicesModel::commands() const
{
    return tailscaleIsPublic() ? QStringList(m_info->tailscale->commands) : QStringList();
}

void OtherDevicesModel::apply(const NetworkInfo& info)
{
    // Typed text is replaced, whether the answer came from a read or a save. m_busy is left alone;
    // runSave clears it.
    m_info = info;
    m_address = info.publicUrl.value_or(QString());
    m_workspaceAddress = info.workspacePublicUrl.value_or(QString());
    m_error.clear();
    emit changed();
}

void OtherDevicesModel::load()
{
    // Raising the number first makes a read still waiting stale: read 1's answer is dropped once
    // read 2 has begun.
    runLoad(QPointer(this), m_store, ++m_loads);
}

void OtherDevicesModel::save()
{
    saveAddresses(m_address, m_workspaceAddress);
}

void OtherDevicesModel::useTailscale()
{
    if (m_info && m_info->tailscale)
        saveAddresses(m_info->tailscale->publicUrl, m_info->tailscale->workspacePublicUrl);
}

void OtherDevicesModel::stopAnswering()
{
    saveAddresses(std::nullopt, std::nullopt);
}

void OtherDevicesModel::saveAddresses(std::optional<QString> publicUrl, std::optional<QString> workspaceUrl)
{
    // The server's own addresses are changed only on the computer it runs on.
    if (m_busy || readOnly() || !m_info)
        return;
    const NetworkSave save = prepare(std::move(publicUrl), std::move(workspaceUrl));
    if (!save.refusal.isEmpty()) {
        setError(save.refusal);
        return;
    }
    // Set before the call because a QCoro task starts running at once: without a store, runSave
    // reaches its end inside the call and clears m_busy, and setting it afterwards would leave it
    // true.
    m_busy = true;
    emit changed();
    runSave(QPointer(this), m_store, save);
}

// Static, with guarded pointers as parameters, because the model or the store may be destroyed
// during the wait; the store is not touched after it.
QCoro::Task<> OtherDevicesModel::runLoad(QPointer<OtherDevicesModel> self, QPointer<OstrelStore> store,
                                         int generation)
{
    if (!store) {
        if (self && self->m_loads == generation)
            self->setError(OstrelError::notConnected().message);
        co_return;
    }
    auto answer = co_await store->serverData()->loadNetwork();
    if (!self || self->m_loads != generation)
        co_return;
    // A failure keeps the earlier m_info, so the last known addresses stay visible beside the
    // error.
    if (answer)
        self->apply(answer.value());
    else
        self->setError(answer.error().message);
}

QCoro::Task<> OtherDevicesModel::runSave(QPointer<OtherDevicesModel> self, QPointer<OstrelStore> store,
                                         NetworkSave save)
{
    std::optional<OstrelError> failure;
    if (store) {
        auto answer = co_await store->serverData()->setPublicURL(save.publicUrl, save.workspacePublicUrl);
        if (!self)
            co_return;
        if (answer)
            self->apply(answer.value());
        else
            failure = answer.error();
    } else {
        failure = OstrelError::notConnected();
    }
    // Checked again because apply emits changed, and a handler of it may destroy the model.
    if (!self)
        co_return;
    // Written directly, not through setError, so the error and the end of the busy state go out in
    // one changed.
    if (failure)
        self->m_error = failure->message;
    self->m_busy = false;
    emit self->changed();
}

} // namespace ostrel
