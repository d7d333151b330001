/*
 * Turns the usage report held by the store's server into cards ready to draw, and keeps them in
 * step with the clock. Free functions build the rows and cards from plain values; the sheet object
 * calls them in redraw(), which rebuilds the whole list from the store, the time and the
 * appearance. Setting a store, a report change, a tick, a change of appearance and a finished load
 * all lead there. The loading flag and the report together decide what the body shows. Drawing
 * uses the stored time, so the cards move on only when a tick or a new clock updates it.
 */
#include "agents/UsageSheetState.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/Scheduler.h"
#include "store/OstrelStore.h"
#include "store/StoreServer.h"
#include "store/ServerDataOperations.h"
#include "settings/ViewServices.h"

namespace ostrel {

using namespace std::chrono_literals;

namespace {

// The cards follow the time in steps, not with every redraw.
constexpr auto kRedrawStep = 30s;

// 6.5 gives "7" and 6.4 gives "6"; the integer cast also keeps a rounded negative from showing as
// "-0".
QString wholePercent(double percent)
{
    // Halves away from zero.
    return QString::number(qint64(std::round(percent)));
}

} // namespace

QColor runtimeColor(UsageRuntime runtime, bool dark)
{
    switch (runtime) {
    case UsageRuntime::claude:
        return QColor(0xD9, 0x77, 0x57);
    case UsageRuntime::codex:
        return dark ? QColor(0x8F, 0xA3, 0xBD) : QColor(0x5F, 0x76, 0x90);
    case UsageRuntime::cursor:
        return dark ? QColor(0xB0, 0xAA, 0xA4) : QColor(0x7A, 0x74, 0x6E);
    case UsageRuntime::antigravity:
        return dark ? QColor(0x70, 0x88, 0xEA) : QColor(0x4F, 0x6B, 0xD8);
    }
    // Reached only by a value outside the listed runtimes, and gives an invalid colour. Without a
    // default case, compilers can warn when a new runtime is not handled above.
    return {};
}

QString freeResetsText(std::optional<qint64> resets)
{
    if (!resets || *resets < 1)
        return {};
    return QStringLiteral("↻ ") + QString::number(*resets) +
           (*resets == 1 ? QStringLiteral(" free reset") : QStringLiteral(" free resets"));
}

// Works out the numbers and texts of one limit at `now`. With the label "Weekly", 93.6 percent
// used and 40.2 percent of the time left, `left` is 6.4, the text "6%" and the accessible name
// "Weekly: 6% left, 40% of the time left".
LimitRowView limitRowView(const UsageWindow& window, const QDateTime& now, const CalendarSettings& calendar)
{
    LimitRowView row;
    row.id = window.id;
    row.label = window.label;
    // Use above 100 percent gives 0 left, never a negative amount: 106 used would otherwise be -6.
    row.left = std::clamp(100.0 - window.usedPercent, 0.0, 100.0);
    row.leftText = wholePercent(row.left) + u'%';
    const std::optional<double> pace = window.timeLeftPercent(now);
    // A pace of 0 is also what a missing pace falls back to, so this flag is what tells the two
    // apart.
    row.hasPace = pace.has_value();
    row.pace = pace.value_or(0);
    row.low = window.isRunningLow(now);
    if (const std::optional<QString> countdown = window.resetCountdownText(now, calendar))
        row.resetText = QStringLiteral("↻ ") + *countdown;
    row.accessibleName = window.label + QStringLiteral(": ") + wholePercent(row.left) + QStringLiteral("% left");
    if (pace)
        row.accessibleName += QStringLiteral(", ") + wholePercent(*pace) + QStringLiteral("% of the time left");
    return row;
}

RuntimeCardView runtimeCardView(const RuntimeUsage& usage, const QDateTime& now, bool dark,
                                const CalendarSettings& calendar)
{
    RuntimeCardView card;
    card.id = json::enumText(usage.runtime);
    card.name = usage.name;
    // Absent optional texts become empty strings here and below, as the card has no other way to
    // say "none".
    card.plan = usage.plan.value_or(QString());
    card.freeResetsText = freeResetsText(usage.freeResets);
    card.color = runtimeColor(usage.runtime, dark);
    for (const UsageWindow& window : usage.windows)
        card.rows.append(QVariant::fromValue(limitRowView(window, now, calendar)));
    card.off = usage.off.value_or(QString());
    card.error = usage.error.value_or(QString());
    card.checkedText = usage.checkedText(now).value_or(QString());
    return card;
}

UsageSheetState::UsageSheetState(QObject* parent)
    : QObject(parent), m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    m_now = m_clock();
}

// Delegates first, so the clock and the stored time are set before ticking starts.
UsageSheetState::UsageSheetState(Scheduler& scheduler, QObject* parent)
    : UsageSheetState(parent)
{
    startTicking(scheduler);
}

void UsageSheetState::setServices(ViewServices* services)
{
    m_services = services;
    // The first scheduler stays. Each tick asks for the next one, so starting again would leave
    // two chains running side by side.
    if (!m_scheduler && services && services->parts().scheduler)
        startTicking(*services->parts().scheduler);
}

void UsageSheetState::startTicking(Scheduler& scheduler)
{
    m_scheduler = &scheduler;
    m_scheduler->after(kRedrawStep, this, [this] { tick(); });
}

OstrelStore* UsageSheetState::store() const
{
    return m_store;
}

void UsageSheetState::setStore(OstrelStore* store)
{
    if (m_store == store)
        return;
    // Must come before the new connection is stored, or the old store's reports would go on
    // redrawing this sheet. With no connection yet, this does nothing.
    QObject::disconnect(m_reportConnection);
    m_store = store;
    if (store)
        m_reportConnection = connect(store->server(), &StoreServer::usageReportChanged, this, &UsageSheetState::redraw);
    emit storeChanged();
    redraw();
    // Comes last, when the new store is in place and its report connected. The redraw above has
    // already replaced the old store's cards, with none if the store is null.
    if (store)
        load(false);
}

void UsageSheetState::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    emit darkChanged();
    redraw();
}

void UsageSheetState::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    // Takes the new time at once, so that the redraw does not wait for a tick to use it.
    m_now = m_clock();
    redraw();
}

void UsageSheetState::tick()
{
    m_now = m_clock();
    redraw();
    m_scheduler->after(kRedrawStep, this, [this] { tick(); });
}

bool UsageSheetState::waiting() const
{
    // Mixing the report with nullopt makes a temporary optional; the const reference keeps it
    // alive until the function returns.
    const std::optional<UsageReport>& report = m_store ? m_store->server()->usageReport() : std::nullopt;
    const bool empty = !report || report->runtimes.isEmpty();
    // Loading starts out true, so a new sheet waits even before it has a store. Once the report
    // holds a runtime this is false, even during a reload: the cards stay while spinning() is
    // true.
    return empty && (m_loading || (report && report->refreshing == true));
}

bool UsageSheetState::spinning() const
{
    const bool refreshing = m_store && m_store->server()->usageReport() && m_store->server()->usageReport()->refreshing == true;
    return m_loading || refreshing;
}

int UsageSheetState::body() const
{
    // Asked first, so an empty report that is still being refreshed shows Asking, not
    // NoneReadable.
    if (waiting())
        return Asking;
    // Reached without a report once no load runs, for instance after a failed first load.
    if (!m_store || !m_store->server()->usageReport())
        return Nothing;
    return m_store->server()->usageReport()->runtimes.isEmpty() ? NoneReadable : Grid;
}

// Rebuilds the cards and emits the one signal that loading, error, waiting, spinning, body and
// cards share. Code that changes what any of them reads must call this afterwards, or bindings
// keep the old value.
void UsageSheetState::redraw()
{
    m_cards.clear();
    if (m_store && m_store->server()->usageReport()) {
        const CalendarSettings calendar = CalendarSettings::current();
        for (const RuntimeUsage& usage : m_store->server()->usageReport()->runtimes)
            m_cards.append(QVariant::fromValue(runtimeCardView(usage, m_now, m_dark, calendar)));
    }
    emit changed();
}

void UsageSheetState::refresh()
{
    // A press during a load is dropped, not queued.
    if (m_loading || !m_store)
        return;
    load(true);
}

void UsageSheetState::load(bool refresh)
{
    // The flag is set and the old error cleared before the redraw, so the sheet shows the load
    // from its start.
    m_loading = true;
    m_error.reset();
    redraw();
    runLoad(QPointer<UsageSheetState>(this), m_store, refresh);
}

// Static, with guarded pointers, because the sheet may be destroyed while the load is awaited.
// Only `self` is checked after the wait, as the store is not used again. A success brings no cards
// by itself: the redraw reads them from the store's server.
QCoro::Task<> UsageSheetState::runLoad(QPointer<UsageSheetState> self, QPointer<OstrelStore> store, bool refresh)
{
    auto loaded = co_await store->serverData()->loadUsage(refresh);
    if (!self)
        co_return;
    // Two loads may overlap; whichever ends sets the state it knows.
    if (!loaded)
        self->m_error = loaded.error().message;
    self->m_loading = false;
    self->redraw();
}

} // namespace ostrel
