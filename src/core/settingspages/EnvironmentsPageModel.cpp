/*
 * Builds one row for each saved environment, with its name, symbol and status, and rebuilds them
 * as the environments or their stores change. setEnvironments() connects to the list, the
 * selection and the attention signals; a changed list goes through followStores(), which renews
 * the connections to the stores, and everything else goes straight to update(). The actions take
 * the id text of a row and hand it to Environments without touching the rows themselves.
 */
#include "settingspages/EnvironmentsPageModel.h"

#include <QUuid>

#include "api/OstrelClient.h"
#include "environments/Environments.h"
#include "settingspages/ServerPageModel.h"

namespace ostrel {

EnvironmentsPageModel::EnvironmentsPageModel(QObject* parent) : QObject(parent) {}

EnvironmentRowStatus EnvironmentsPageModel::rowStatus(const EnvironmentRowInputs& in)
{
    // The order decides: an environment that is selected and needs attention reads "On screen"
    // without a warning. Only the second case warns.
    if (in.selected)
        return {QStringLiteral("On screen"), false};
    if (in.needsAttention)
        return {QStringLiteral("An agent needs you"), true};
    return {ServerPageModel::statusText(in.unpaired, in.status, in.connectError), false};
}

QString EnvironmentsPageModel::symbolFor(const QUrl& url)
{
    return OstrelClient::isLoopback(url) ? QStringLiteral("desktopcomputer") : QStringLiteral("network");
}

QString EnvironmentsPageModel::removeTitle(const QString& name)
{
    return QStringLiteral("Remove ") + (name.isEmpty() ? QStringLiteral("this environment") : name)
        + QStringLiteral(" from this device?");
}

void EnvironmentsPageModel::setEnvironments(Environments* environments)
{
    if (environments == m_environments)
        return;
    // Set before followStores() runs, which reads the member and not the argument.
    m_environments = environments;
    follow(m_environmentsConnections, environments, [this](Environments* followed) {
        return Connections{
            connect(followed, &Environments::listChanged, this, &EnvironmentsPageModel::followStores),
            connect(followed, &Environments::selectionChanged, this, &EnvironmentsPageModel::update),
            connect(followed, &Environments::attentionChanged, this, &EnvironmentsPageModel::update),
        };
    });
    emit environmentsChanged();
    followStores();
}

bool EnvironmentsPageModel::pinned() const
{
    return m_environments && m_environments->isPinned();
}

void EnvironmentsPageModel::followStores()
{
    // Without this, every list change would connect the same stores once more, and one signal
    // would run update() several times.
    for (const auto& connection : std::as_const(m_storeConnections))
        disconnect(connection);
    m_storeConnections.clear();
    if (m_environments) {
        for (const SavedEnvironment& environment : m_environments->list()) {
            OstrelStore* store = m_environments->findStore(environment.id);
            if (!store)
                continue;
            // needsAttention() has no signal here, because its changes arrive through
            // Environments::attentionChanged.
            for (auto change : {&OstrelStore::statusChanged, &OstrelStore::unpairedChanged,
                                &OstrelStore::connectErrorChanged})
                m_storeConnections.append(connect(store, change, this, &EnvironmentsPageModel::update));
        }
    }
    // The list itself may have changed, even if no store did.
    update();
}

void EnvironmentsPageModel::update()
{
    QVariantList rows;
    if (m_environments) {
        const std::optional<QUuid> selected = m_environments->selection().id;
        for (const SavedEnvironment& environment : m_environments->list()) {
            const OstrelStore* store = m_environments->findStore(environment.id);
            EnvironmentRowInputs in;
            // With nothing selected the optional is empty and equals no id, so no row is marked.
            in.selected = selected == environment.id;
            // An environment without a store still gets a row, from the default inputs.
            if (store) {
                in.needsAttention = store->needsAttention();
                in.unpaired = store->unpaired();
                in.status = store->status();
                in.connectError = store->connectError().has_value();
            }
            const EnvironmentRowStatus status = rowStatus(in);
            rows.append(QVariantMap{
                {QStringLiteral("id"), environment.id.toString(QUuid::WithoutBraces)},
                {QStringLiteral("name"), environment.name},
                {QStringLiteral("symbol"), symbolFor(environment.url)},
                {QStringLiteral("status"), status.text},
                {QStringLiteral("warn"), status.warn},
                {QStringLiteral("selected"), in.selected},
            });
        }
    }
    // Many signals change nothing that is shown; stopping here spares the view a needless reload.
    if (rows == m_rows)
        return;
    m_rows = rows;
    emit rowsChanged();
}

void EnvironmentsPageModel::show(const QString& id)
{
    // Reads the form without braces that update() writes. Text that is no UUID gives a null one
    // and is ignored, as in the two methods below.
    const QUuid uuid(id);
    if (m_environments && !uuid.isNull())
        m_environments->select(uuid);
}

void EnvironmentsPageModel::rename(const QString& id, const QString& name)
{
    const QUuid uuid(id);
    if (m_environments && !uuid.isNull())
        m_environments->rename(uuid, name);
}

void EnvironmentsPageModel::remove(const QString& id)
{
    const QUuid uuid(id);
    // Removes at once; asking first, with removeTitle(), is left to the caller.
    if (m_environments && !uuid.isNull())
        m_environments->remove(uuid);
}

} // namespace ostrel
