#pragma once
// UsageSheetState: the "Usage limits" sheet: one card per runtime that runs
// on a subscription, one row per limit with what is left, where even use
// would be, and when it resets.
//
// Made by the sheet view for one presentation, which hands it the views'
// services; binds `store` and loads the report once both the store and the
// sheet are there. The cards are drawn for `now`, which moves on every 30
// seconds from the moment the sheet gets its scheduler, not with every
// redraw; without one (services that have none) it stays. Main thread
// only. The rows and cards are plain values built by the functions below, so
// their rules are tested without a sheet.

#include <functional>
#include <optional>

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "model/TimeTexts.h"
#include "model/Usage.h"

namespace ostrel {

class OstrelStore;

struct LimitRowView {
    Q_GADGET
    QML_VALUE_TYPE(limitRowView)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(double left MEMBER left)
    Q_PROPERTY(QString leftText MEMBER leftText)
    Q_PROPERTY(bool hasPace MEMBER hasPace)
    Q_PROPERTY(double pace MEMBER pace)
    Q_PROPERTY(bool low MEMBER low)
    Q_PROPERTY(QString resetText MEMBER resetText)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName)

public:
    QString id;
    QString label;
    double left = 0; // percent of the allowance left, 0 to 100
    QString leftText; // "6%"
    bool hasPace = false;
    double pace = 0; // percent of the window's time left
    bool low = false;
    QString resetText; // "↻ 2h 5m", or empty
    QString accessibleName;
    bool operator==(const LimitRowView&) const = default;
};

struct RuntimeCardView {
    Q_GADGET
    QML_VALUE_TYPE(runtimeCardView)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString plan MEMBER plan)
    Q_PROPERTY(QString freeResetsText MEMBER freeResetsText)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(QVariantList rows MEMBER rows)
    Q_PROPERTY(QString off MEMBER off)
    Q_PROPERTY(QString error MEMBER error)
    Q_PROPERTY(QString checkedText MEMBER checkedText)

public:
    QString id;
    QString name;
    QString plan;           // empty: none
    QString freeResetsText; // "↻ 3 free resets", or empty
    QColor color;
    QVariantList rows; // LimitRowView
    QString off;
    QString error;
    QString checkedText;
};

LimitRowView limitRowView(const UsageWindow& window, const QDateTime& now, const CalendarSettings& calendar);
RuntimeCardView runtimeCardView(const RuntimeUsage& usage, const QDateTime& now, bool dark,
                                const CalendarSettings& calendar);
QColor runtimeColor(UsageRuntime runtime, bool dark);
// "↻ 1 free reset", "↻ 3 free resets"; empty below 1.
QString freeResetsText(std::optional<qint64> resets);

class Scheduler;
class ViewServices;

class UsageSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("store/OstrelStore.h")
    Q_MOC_INCLUDE("settings/ViewServices.h")
    Q_PROPERTY(ostrel::ViewServices* services READ services WRITE setServices REQUIRED)
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool waiting READ waiting NOTIFY changed)
    Q_PROPERTY(bool spinning READ spinning NOTIFY changed)
    Q_PROPERTY(int body READ body NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)

public:
    // What the body shows below a possible error.
    enum Body { Nothing = 0, Asking = 1, Grid = 2, NoneReadable = 3 };
    Q_ENUM(Body)

    // Made by a view, which hands it `services`.
    explicit UsageSheetState(QObject* parent = nullptr);
    // Redraws on `scheduler`, which outlives the sheet.
    explicit UsageSheetState(Scheduler& scheduler, QObject* parent = nullptr);

    ViewServices* services() const { return m_services; }
    // Redraws on the services' scheduler, unless it has one already.
    void setServices(ViewServices* services);

    OstrelStore* store() const;
    void setStore(OstrelStore* store);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    bool loading() const { return m_loading; }
    QString error() const { return m_error.value_or(QString()); }
    bool waiting() const;
    // The refresh symbol turns: a load runs, or the server reads again.
    bool spinning() const;
    int body() const;
    QVariantList cards() const { return m_cards; }

    // The refresh button.
    Q_INVOKABLE void refresh();
    // For tests: the clock the cards are drawn with.
    void setClock(std::function<QDateTime()> clock);

signals:
    void storeChanged();
    void darkChanged();
    void changed();

private:
    void load(bool refresh);
    void redraw();
    void startTicking(Scheduler& scheduler);
    void tick();
    static QCoro::Task<> runLoad(QPointer<UsageSheetState> self, QPointer<OstrelStore> store, bool refresh);

    QPointer<OstrelStore> m_store;
    QMetaObject::Connection m_reportConnection;
    bool m_dark = false;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::function<QDateTime()> m_clock;
    ViewServices* m_services = nullptr;
    Scheduler* m_scheduler = nullptr;
    QDateTime m_now;
    QVariantList m_cards;
};

} // namespace ostrel
