/*
 * Reads the Health status from the store at each getter call and keeps no copy, so the only state
 * held here is whether the delete question is open. Changes to the store's health or workspace
 * redraw the page through the base class. Deleting takes two calls, askToDelete and then
 * confirmDelete, which hands the reset to the base class's work object.
 */
#include "settingspages/HealthPageModel.h"

#include <QVariantMap>

#include "settingspages/PageTexts.h"
#include "store/ServerDataOperations.h"
#include "store/StoreServer.h"

namespace ostrel {

HealthPageModel::HealthPageModel(QObject* parent) : StorePageModel(parent) {}

// An empty result has a second use: holdsData tests for it, and deletion is enabled only then. One
// device without any kinds, or one kind without a device, already counts as data.
QString HealthPageModel::statusText(const std::optional<HealthStatus>& health)
{
    if (!health)
        return QStringLiteral("This Ostrel does not keep Apple Health data. Update it to the latest version.");
    if (health->devices.isEmpty() && health->types.isEmpty())
        return QStringLiteral("Nothing yet. Turn it on in Ostrel on your iPhone or iPad: Settings → Apple Health.");
    return {};
}

QVariantList HealthPageModel::deviceRows(const HealthStatus& health, const QDateTime& now,
                                         const CalendarSettings& calendar)
{
    QVariantList out;
    for (const HealthDevice& device : health.devices) {
        out.append(QVariantMap{
            {QStringLiteral("id"), device.id},
            {QStringLiteral("name"), device.name},
            {QStringLiteral("symbol"), deviceSymbol(device.name)},
            {QStringLiteral("lastSync"), relativeTimeText(device.lastSync, now, calendar)},
        });
    }
    return out;
}

QVariantList HealthPageModel::kindRows(const HealthStatus& health, const CalendarSettings& calendar)
{
    QVariantList out;
    for (const HealthTypeInfo& kind : health.types) {
        // A kind this app does not know keeps its row, with the raw type as its title, so data
        // from a newer server is not hidden.
        const std::optional<HealthType> known = healthTypeFromRawValue(kind.type);
        out.append(QVariantMap{
            {QStringLiteral("type"), kind.type},
            {QStringLiteral("title"), known ? healthTypeTitle(*known) : kind.type},
            {QStringLiteral("range"), dateRangeText(kind, calendar)},
        });
    }
    return out;
}

std::optional<HealthStatus> HealthPageModel::health() const
{
    return store() ? store()->server()->health() : std::nullopt;
}

QVariantList HealthPageModel::devices() const
{
    const std::optional<HealthStatus> status = health();
    return status ? deviceRows(*status, QDateTime::currentDateTimeUtc(), CalendarSettings::current())
                  : QVariantList();
}

QVariantList HealthPageModel::kinds() const
{
    const std::optional<HealthStatus> status = health();
    return status ? kindRows(*status, CalendarSettings::current()) : QVariantList();
}

Connections HealthPageModel::followStore(OstrelStore& store)
{
    return redrawOn(store, &StoreServer::healthChanged, &StoreServer::workspaceChanged);
}

// The question opens only when no work is running, there is data to delete and the server has a
// workspace.
void HealthPageModel::askToDelete()
{
    if (m_confirming || !deleteEnabled() || !sectionEnabled())
        return;
    m_confirming = true;
    emit changed();
}

void HealthPageModel::dismissDelete()
{
    if (!m_confirming)
        return;
    m_confirming = false;
    emit changed();
}

void HealthPageModel::confirmDelete()
{
    // Read before dismissDelete clears the flag; tested afterwards it would be false each time,
    // and nothing would be deleted.
    const bool asked = m_confirming;
    dismissDelete();
    if (!asked || busy())
        return;
    // The store can go while the question is open, so this case is reported as an error instead of
    // being dropped silently.
    if (!store()) {
        work().setError(OstrelError::notConnected().message);
        return;
    }
    // Nothing to do on success here: the page is redrawn by healthChanged.
    work().run(store()->serverData()->resetHealth(), [](Ignored) {});
}

} // namespace ostrel
