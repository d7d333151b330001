#pragma once
// HealthPageModel: the Apple Health page: what Health data the server holds
// (the devices that sent it, the kinds and their dates) and deleting all of
// it after a question. It reads the store's `health` and asks the store to
// delete; the store's answer redraws the page. Made by the page; main thread.

#include <optional>

#include <QDateTime>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "model/HealthStatus.h"
#include "model/TimeTexts.h"
#include "settingspages/StorePageModel.h"
#include "store/StoreServer.h"

namespace ostrel {

class HealthPageModel : public StorePageModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool holdsData READ holdsData NOTIFY changed)
    Q_PROPERTY(QVariantList devices READ devices NOTIFY changed)
    Q_PROPERTY(QVariantList kinds READ kinds NOTIFY changed)
    Q_PROPERTY(bool sectionEnabled READ sectionEnabled NOTIFY changed)
    Q_PROPERTY(bool deleteEnabled READ deleteEnabled NOTIFY changed)
    Q_PROPERTY(bool confirming READ confirming NOTIFY changed)

public:
    explicit HealthPageModel(QObject* parent = nullptr);

    // The text shown instead of the lists: the server keeps no Health data,
    // or holds none yet; empty when it holds some.
    static QString statusText(const std::optional<HealthStatus>& health);
    // {id, name, symbol, lastSync} per device, in the server's order.
    static QVariantList deviceRows(const HealthStatus& health, const QDateTime& now,
                                   const CalendarSettings& calendar);
    // {type, title, range} per kind: an unknown kind under its raw text, a
    // span whose times do not read as empty.
    static QVariantList kindRows(const HealthStatus& health, const CalendarSettings& calendar);

    QString statusText() const { return statusText(health()); }
    bool holdsData() const { return statusText().isEmpty(); }
    QVariantList devices() const;
    QVariantList kinds() const;
    bool sectionEnabled() const { return store() && store()->server()->workspace().has_value(); }
    bool deleteEnabled() const { return !busy() && holdsData(); }
    bool confirming() const { return m_confirming; }

    Q_INVOKABLE void askToDelete();
    Q_INVOKABLE void dismissDelete();
    Q_INVOKABLE void confirmDelete();

protected:
    Connections followStore(OstrelStore& store) override;

private:
    std::optional<HealthStatus> health() const;

    bool m_confirming = false;
};

} // namespace ostrel
