/*
 * Builds the texts and section flags of the Server page from the store and the selected
 * environment. A signal from either, or setting another one, leads to update, which runs gather to
 * take a snapshot and describe to turn it into texts. These are cached in m_texts, which the
 * getters read, and changed is emitted only when they differ.
 */
#include "settingspages/ServerPageModel.h"

#include "api/OstrelClient.h"
#include "environments/Environments.h"
#include "store/StoreServer.h"

namespace ostrel {

ServerPageModel::ServerPageModel(QObject* parent) : QObject(parent) {}

QString ServerPageModel::statusText(bool unpaired, OstrelStore::Status status, bool connectError)
{
    // Being unpaired wins over the connection state, so even a ready store reads "No longer
    // paired".
    if (unpaired)
        return QStringLiteral("No longer paired");
    switch (status) {
    case OstrelStore::Status::ready:
        return QStringLiteral("Connected");
    case OstrelStore::Status::offline:
        return QStringLiteral("Reconnecting…");
    case OstrelStore::Status::connecting:
        break;
    }
    // Only connecting is left here. The recorded error tells a first attempt from one that has
    // already failed.
    return connectError ? QStringLiteral("Not reachable") : QStringLiteral("Connecting…");
}

ServerPageTexts ServerPageModel::describe(const ServerPageInputs& in)
{
    ServerPageTexts out;
    if (!in.active)
        return out;
    out.shown = true;
    // The machine name the server gave comes first; until there is one, the environment's own name
    // stands in.
    out.header = QStringLiteral("Server on ") + in.serverMachine.value_or(in.environmentName);
    out.status = statusText(in.unpaired, in.status, in.connectError);
    out.address = OstrelClient::absoluteText(in.address);
    out.version = in.version.value_or(QString());
    // The row depends on paired alone. With paired false and unpaired true, the status says "No
    // longer paired" but this text stays empty, so the row is absent.
    if (in.paired)
        out.thisComputer = in.unpaired ? QStringLiteral("No longer paired") : QStringLiteral("Paired");
    // Only this exact address is this computer's server: a loopback address
    // written otherwise or on another port is someone else's.
    out.localServer = in.address == Environments::localURL();
    out.otherDevices = in.status == OstrelStore::Status::ready;
    out.otherDevicesLocked = !OstrelClient::isLoopback(in.address);
    return out;
}

void ServerPageModel::setStore(OstrelStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    // Version and machine come from the store's server object, so its signals are followed along
    // with those of the store itself.
    follow(m_storeConnections, store, this, &ServerPageModel::update, &OstrelStore::statusChanged,
           &OstrelStore::unpairedChanged, &OstrelStore::connectErrorChanged, &StoreServer::versionChanged,
           &StoreServer::buildChanged, &StoreServer::machineChanged);
    emit inputsChanged();
    update();
}

void ServerPageModel::setEnvironments(Environments* environments)
{
    if (environments == m_environments)
        return;
    m_environments = environments;
    follow(m_environmentsConnections, environments, this, &ServerPageModel::update, &Environments::selectionChanged,
           &Environments::listChanged);
    emit inputsChanged();
    update();
}

ServerPageInputs ServerPageModel::gather() const
{
    ServerPageInputs in;
    auto active = m_environments ? m_environments->activeEnvironment() : std::nullopt;
    // Both halves are needed: with no selected environment or no store, active stays false and
    // describe returns empty texts, which hides the page.
    if (!active || !m_store)
        return in;
    in.active = true;
    in.environmentName = active->name;
    in.address = active->url;
    in.paired = active->pairing.has_value();
    in.unpaired = m_store->unpaired();
    in.status = m_store->status();
    in.connectError = m_store->connectError().has_value();
    in.serverMachine = m_store->server()->machine();
    if (auto version = m_store->server()->version())
        in.version = m_store->server()->formatVersion(*version);
    return in;
}

void ServerPageModel::update()
{
    const ServerPageTexts texts = describe(gather());
    if (texts == m_texts)
        return;
    m_texts = texts;
    emit changed();
}

} // namespace ostrel
