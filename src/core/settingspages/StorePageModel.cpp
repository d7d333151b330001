/*
 * Binds a settings page to the store it reads and follows. A new store replaces the followed
 * connections, then storeReplaced lets the page react, and changed redraws it last.
 * ServerSettingsPage answers a fixed set of server and store signals with one call, refresh().
 */
#include "settingspages/StorePageModel.h"
#include "store/StoreServer.h"

namespace ostrel {

StorePageModel::StorePageModel(QObject* parent) : QObject(parent), m_work(new PageWork(this))
{
    connect(m_work, &PageWork::changed, this, &StorePageModel::changed);
}

Connections StorePageModel::followStore(OstrelStore&)
{
    return {};
}

void StorePageModel::setStore(OstrelStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    follow(m_storeConnections, store, [this](OstrelStore* followed) { return followStore(*followed); });
    emit inputsChanged();
    // Comes after m_store is set, because overrides such as measure() and refresh() read store()
    // at once.
    storeReplaced();
    emit changed();
}

Connections ServerSettingsPage::followStore(OstrelStore& store)
{
    Connections made;
    // Generic because the signals belong to two classes; each loop's braced list holds pointers of
    // a single type, as its deduction requires.
    auto refreshOn = [&](auto* source, auto change) {
        made.append(connect(source, change, this, [this] { refresh(); }));
    };
    for (auto change : {&StoreServer::settingsChanged, &StoreServer::settingsSavingChanged,
                        &StoreServer::settingsProblemsChanged, &StoreServer::workspaceChanged,
                        &StoreServer::versionChanged, &StoreServer::buildChanged, &StoreServer::machineChanged,
                        &StoreServer::isServiceChanged, &StoreServer::updateChanged})
        refreshOn(store.server(), change);
    for (auto change : {&OstrelStore::statusChanged, &OstrelStore::serverURLChanged})
        refreshOn(&store, change);
    return made;
}

} // namespace ostrel
