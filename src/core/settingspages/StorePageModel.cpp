#include "settingspages/StorePageModel.h"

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
    storeReplaced();
    emit changed();
}

Connections ServerSettingsPage::followStore(OstrelStore& store)
{
    Connections made;
    for (auto change : {&OstrelStore::settingsChanged, &OstrelStore::settingsSavingChanged,
                        &OstrelStore::settingsProblemsChanged, &OstrelStore::workspaceChanged,
                        &OstrelStore::statusChanged, &OstrelStore::serverVersionChanged,
                        &OstrelStore::serverBuildChanged, &OstrelStore::serverMachineChanged,
                        &OstrelStore::serverIsServiceChanged, &OstrelStore::updateChanged,
                        &OstrelStore::serverURLChanged})
        made.append(connect(&store, change, this, [this] { refresh(); }));
    return made;
}

} // namespace ostrel
