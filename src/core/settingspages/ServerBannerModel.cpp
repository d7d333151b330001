/*
 * Turns the state of the local server into the text and button flags of a floating notice. A
 * change of the server runs update, which gathers the inputs, passes them through the stateless
 * describe and emits changed only when the result differs from the cached texts. The store feeds
 * only placement and margin, which are worked out on each read.
 */
#include "settingspages/ServerBannerModel.h"

#include "environments/Environments.h"
#include "settingspages/LocalServerSectionModel.h"
#include "store/OstrelStore.h"

namespace ostrel {

ServerBannerModel::ServerBannerModel(QObject* parent) : QObject(parent) {}

QString ServerBannerModel::message(const ServerBannerInputs& in)
{
    // The order is the priority: a server still stopping hides a problem, and a problem hides a
    // stuck start.
    if (in.stillStopping)
        return in.stillStoppingText;
    if (!in.problem.isEmpty())
        return in.problem;
    if (in.stuck)
        return LocalServerSectionModel::stuckText;
    return {};
}

ServerBannerTexts ServerBannerModel::describe(const ServerBannerInputs& in)
{
    ServerBannerTexts out;
    const QString said = message(in);
    // The restart sentence is only the fallback. With problem "X" and needsRestart both set, the
    // text is "X", yet showsRestart and showsLog are both true.
    out.text = !said.isEmpty() ? said : in.needsRestart ? LocalServerSectionModel::restartText : QString();
    out.shown = !out.text.isEmpty();
    if (!out.shown)
        return out;
    out.showsRestart = in.needsRestart;
    out.showsLog = !said.isEmpty();
    out.showsForceStop = in.canForceStop;
    return out;
}

void ServerBannerModel::setServer(LocalServerControl* server)
{
    if (server == m_server)
        return;
    m_server = server;
    follow(m_serverConnections, server, this, &ServerBannerModel::update, &LocalServerControl::changed);
    emit serverChanged();
    update();
}

void ServerBannerModel::setStore(OstrelStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    // Nothing cached depends on the store, so its signals go straight to changed and skip update.
    follow(m_storeConnections, store, this, &ServerBannerModel::changed, &OstrelStore::serverURLChanged,
           &OstrelStore::statusChanged);
    emit serverChanged();
    emit changed();
}

bool ServerBannerModel::placed() const
{
    return m_store && m_store->serverURL() == Environments::localURL();
}

int ServerBannerModel::bottomMargin() const
{
    return m_store && m_store->status() == OstrelStore::Status::offline ? 64 : 18;
}

void ServerBannerModel::update()
{
    ServerBannerInputs in;
    // Without a server the inputs keep their defaults, so describe hides the banner and drops the
    // old text.
    if (m_server) {
        in.stillStopping = m_server->stillStopping();
        in.stillStoppingText = m_server->describeStillStopping();
        in.problem = m_server->problem();
        in.stuck = m_server->stuck();
        in.needsRestart = m_server->needsRestart();
        in.canForceStop = m_server->canForceStop();
    }
    const ServerBannerTexts texts = describe(in);
    if (texts == m_texts)
        return;
    m_texts = texts;
    emit changed();
}

void ServerBannerModel::showLog()
{
    if (m_server)
        m_server->showLog();
}

} // namespace ostrel
