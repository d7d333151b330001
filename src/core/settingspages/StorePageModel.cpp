#include "settingspages/StorePageModel.h"

#include "store/OstrelStore.h"

namespace ostrel {

StorePageModel::StorePageModel(QObject* parent) : QObject(parent) {}

void StorePageModel::setStore(OstrelStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    follow(m_connections, store, this, &StorePageModel::refresh, &OstrelStore::settingsChanged,
           &OstrelStore::settingsSavingChanged, &OstrelStore::settingsProblemsChanged, &OstrelStore::workspaceChanged,
           &OstrelStore::statusChanged, &OstrelStore::serverVersionChanged, &OstrelStore::serverBuildChanged,
           &OstrelStore::serverMachineChanged, &OstrelStore::serverIsServiceChanged, &OstrelStore::updateChanged,
           &OstrelStore::serverURLChanged);
    emit storeChanged();
    refresh();
}

} // namespace ostrel
