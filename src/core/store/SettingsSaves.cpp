/*
 * Keeps the last known server value, lays local changes over it and lets one request at a time
 * change the server. save and startNext both go through startJob; the outcome comes back through
 * deliverLater to finishJob, which adopts the answer, publishes it, resolves the SettingsSave and
 * starts the next waiting change. A reconnect moves an unanswered job to m_cutOff and holds back
 * new sends until a read numbered m_freshFrom or higher arrives, from scheduleRecheck or through
 * receive. Counters tell old work from current: m_reads orders reads, m_generation dates jobs and
 * m_recheckTasks numbers re-checks.
 */
#include "store/SettingsSaves.h"

#include <algorithm>
#include <array>

#include <QMetaObject>
#include <QPointer>

#include "platform/Scheduler.h"

namespace ostrel {

// ---- fields and failures -----------------------------------------------------

namespace {

struct FieldName {
    SettingsField::Kind kind;
    const char* key;
};

constexpr std::array kFieldNames{
    FieldName{SettingsField::Kind::theme, "theme"},
    FieldName{SettingsField::Kind::appearance, "appearance"},
    FieldName{SettingsField::Kind::uiFont, "uiFont"},
    FieldName{SettingsField::Kind::wrapCode, "wrapCode"},
    FieldName{SettingsField::Kind::showRunsOn, "showRunsOn"},
    FieldName{SettingsField::Kind::cursorUsage, "cursorUsage"},
    FieldName{SettingsField::Kind::workspaceUpdates, "workspaceUpdates"},
    FieldName{SettingsField::Kind::fontSizes, "fontSizes"},
    FieldName{SettingsField::Kind::updateChannel, "updateChannel"},
    FieldName{SettingsField::Kind::customTheme, "customTheme"},
    FieldName{SettingsField::Kind::background, "background"},
    FieldName{SettingsField::Kind::shortcuts, "shortcuts"},
};

const QString kPanePrefix = QStringLiteral("pane.");

// Hands an outcome to the queue on a later turn of the event loop, and only
// while the queue exists.
void deliverLater(QPointer<SettingsSaves> queue, std::function<void()> step)
{
    if (!queue)
        return;
    QMetaObject::invokeMethod(
        queue.data(),
        [queue, step = std::move(step)] {
            // The steps passed in use their queue pointer without testing it, so they rely on this
            // test at the moment they run.
            if (queue)
                step();
        },
        Qt::QueuedConnection);
}

} // namespace

QString SettingsField::key() const
{
    if (kind == Kind::pane)
        return kPanePrefix + json::enumText(pane);
    for (const FieldName& name : kFieldNames) {
        if (name.kind == kind)
            return QString::fromLatin1(name.key);
    }
    return {};
}

std::optional<SettingsField> SettingsField::fromKey(const QString& key)
{
    if (key.startsWith(kPanePrefix)) {
        if (auto pane = json::enumFromText<BackgroundPane>(key.mid(kPanePrefix.size())))
            return forPane(*pane);
        return std::nullopt;
    }
    for (const FieldName& name : kFieldNames) {
        if (key == QLatin1String(name.key))
            return of(name.kind);
    }
    return std::nullopt;
}

size_t qHash(const SettingsField& field, size_t seed)
{
    // The pane counts only where operator== compares it, so equal fields hash alike. theme gives 0
    // and shortcuts 11 * 8 = 88, while a pane whose enum value is 0 gives 12 * 8 + 1 = 97.
    const int pane = field.kind == SettingsField::Kind::pane ? int(field.pane) + 1 : 0;
    return ::qHash(int(field.kind) * 8 + pane, seed);
}

SettingsFailure SettingsFailure::storeGone()
{
    return {Kind::storeGone, QStringLiteral("This Ostrel was removed, so nothing more is saved to it.")};
}

SettingsFailure SettingsFailure::saveUnknown()
{
    return {Kind::saveUnknown,
            QStringLiteral("Ostrel reconnected before it answered, so this may not have been saved. Settings shows "
                           "what Ostrel has now: change it again if it is not there.")};
}

SettingsFailure SettingsFailure::saveRefused()
{
    return {Kind::saveRefused,
            QStringLiteral("Another change is still being saved, so this one was not. Try again when it is done.")};
}

// ---- one save's outcome -----------------------------------------------------

void SettingsSave::whenDone(std::function<void(const SettingsOutcome&)> then)
{
    if (m_result)
        then(*m_result);
    else
        m_waiting.append(std::move(then));
}

void SettingsSave::resolve(const SettingsOutcome& outcome)
{
    if (m_result)
        return;
    // The result is set and the list emptied before the callbacks run, so a callback that calls
    // whenDone gets its answer at once instead of growing the list being walked.
    m_result = outcome;
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto& then : waiting)
        then(outcome);
}

// ---- the queue ----------------------------------------------------------------

namespace {

template <class T>
void removeField(QList<QPair<SettingsField, T>>& list, const SettingsField& field)
{
    list.removeIf([&](const QPair<SettingsField, T>& entry) { return entry.first == field; });
}

} // namespace

SettingsSaves::SettingsSaves(Context context, QObject* parent)
    : QObject(parent), m_context(std::move(context)), m_server(m_context.preset)
{
    Q_ASSERT(m_context.scheduler && m_context.fetch && m_context.show);
}

SettingsSaves::~SettingsSaves() = default;

std::chrono::milliseconds SettingsSaves::recheckPause(int failures)
{
    static constexpr std::array<int, 6> seconds{1, 2, 4, 8, 16, 30};
    // Counts outside the table are clamped: no earlier failure gives 1 s, 3 give 8 s, and 5 or
    // more stay at 30 s.
    return std::chrono::seconds(seconds[size_t(std::clamp(failures, 0, 5))]);
}

ServerSettings SettingsSaves::currentValue() const
{
    // Later layers win: the server's value, then the change in flight, then the drafts in list
    // order. startJob removes its field's draft, so a draft of that field found here is newer than
    // the running change.
    ServerSettings value = m_server;
    if (m_running && m_running->change)
        m_running->change(value);
    for (const auto& draft : m_drafts) {
        if (draft.second)
            draft.second(value);
    }
    return value;
}

SettingsSaving SettingsSaves::saving() const
{
    if (m_running)
        return SettingsSaving::savingField(m_running->field);
    if (m_checking)
        return {m_failedChecks > 0 ? SettingsSaving::Kind::couldNotCheck : SettingsSaving::Kind::checking, {}};
    return {};
}

void SettingsSaves::show()
{
    m_context.show(currentValue(), saving(), m_problems);
}

Result<std::shared_ptr<SettingsSave>, SettingsFailure> SettingsSaves::save(SettingsField field, Change change,
                                                                            Verify verify, Send send)
{
    if (m_closed)
        return SettingsFailure::storeGone();
    if (m_running || m_checking) {
        const SettingsFailure refused = SettingsFailure::saveRefused();
        m_problems.insert(field, refused.text);
        show();
        return refused;
    }
    startJob(field, std::move(change), std::move(verify), std::move(send));
    return m_running->save;
}

void SettingsSaves::startJob(SettingsField field, Change change, Verify verify, Send send)
{
    auto job = std::make_shared<Job>();
    job->field = field;
    job->change = std::move(change);
    job->verify = std::move(verify);
    job->generation = m_generation;
    job->save = std::make_shared<SettingsSave>();
    m_problems.remove(field);
    // The job's change takes the draft's place; a draft left in the list would still cover the
    // server's answer after the job ends.
    removeField(m_drafts, field);
    m_running = job;
    show();

    QPointer<SettingsSaves> self(this);
    std::weak_ptr<Job> weak = job;
    auto delivered = std::make_shared<bool>(false);
    Done done = [self, weak, delivered](SettingsOutcome outcome) {
        if (std::exchange(*delivered, true))
            return;
        // Set at once, not on the later turn, so that a reconnect in between can tell an ended
        // request from one still out.
        if (auto held = weak.lock())
            held->finished = true;
        deliverLater(self, [self, weak, outcome = std::move(outcome)] {
            if (auto held = weak.lock())
                self->finishJob(held, outcome);
        });
    };
    Abandon abandon = send(std::move(done));
    // The send may have ended the job already; its outcome still comes later.
    job->abandon = std::move(abandon);
}

void SettingsSaves::finishJob(const JobRef& job, const SettingsOutcome& outcome)
{
    // A cut-off job's answer is discarded, as its caller was already told the outcome is unknown.
    // Its end still matters, because a read begun from now on starts after that request is over.
    // With m_reads at 7, m_freshFrom becomes 8, the number scheduleRecheck then takes.
    if (m_cutOff.contains(job)) {
        m_cutOff.removeOne(job);
        if (!m_cutOff.isEmpty() || m_closed)
            return;
        m_freshFrom = m_reads + 1;
        scheduleRecheck();
        return;
    }
    if (job != m_running || job->generation != m_generation || m_closed)
        return;

    m_running.reset();
    SettingsOutcome result = outcome;
    if (!outcome.ok()) {
        m_problems.insert(job->field, outcome.error().text);
    } else {
        m_server = outcome.value();
        // Reads numbered so far began before this answer arrived and may lack the change, so
        // receiveRead will drop them. With m_reads at 5, read 5 is ignored and read 6 accepted.
        m_newestRead = m_reads;
        if (job->verify) {
            if (auto message = job->verify(outcome.value())) {
                m_problems.insert(job->field, *message);
                result = SettingsFailure::settings(*message);
            }
        }
    }
    // Publish first, so callbacks of resolve find the new state shown, and start the next change
    // last: if a callback has begun a save, startNext sees it running and leaves the queue
    // waiting.
    show();
    job->save->resolve(result);
    startNext();
}

void SettingsSaves::saveWhenFree(SettingsField field, Change change, Send send)
{
    if (m_closed)
        return;
    removeField(m_drafts, field);
    m_drafts.append({field, std::move(change)});
    removeField(m_waiting, field);
    m_waiting.append({field, std::move(send)});
    show();
    startNext();
}

void SettingsSaves::setDraft(SettingsField field, Change change)
{
    if (m_closed)
        return;
    // Removing and then appending puts the newest draft last, where currentValue applies it over
    // older ones. With no send queued, it stays laid over values received from the server until a
    // save of the field or close removes it.
    removeField(m_drafts, field);
    m_drafts.append({field, std::move(change)});
    show();
}

void SettingsSaves::recordFailure(SettingsField field, const QString& text)
{
    if (m_closed)
        return;
    m_problems.insert(field, text);
    show();
}

void SettingsSaves::startNext()
{
    if (m_running || m_checking || m_closed || m_waiting.isEmpty())
        return;
    auto [field, send] = m_waiting.takeFirst();
    Change change;
    for (const auto& draft : std::as_const(m_drafts)) {
        if (draft.first == field)
            change = draft.second;
    }
    startJob(field, std::move(change), {}, std::move(send));
}

void SettingsSaves::receive(const ServerSettings& settings, std::optional<qint64> read)
{
    receiveRead(settings, read.value_or(0), !read.has_value());
}

void SettingsSaves::receiveRead(const ServerSettings& settings, qint64 read, bool forced)
{
    if (m_closed)
        return;
    if (!forced) {
        if (m_newestRead >= read)
            return;
        m_newestRead = read;
    }
    m_server = settings;
    // An unnumbered value is shown but cannot end the check, as nothing tells when it was read.
    // With m_freshFrom at 8, read 7 can update the value while checking goes on, and read 8 ends
    // it.
    if (m_checking && m_cutOff.isEmpty() && !forced && m_freshFrom && read >= *m_freshFrom)
        stopRecheck();
    show();
    startNext();
}

void SettingsSaves::handleReconnect()
{
    if (m_closed)
        return;
    ++m_generation;
    if (!m_running)
        return;

    JobRef job = std::exchange(m_running, {});
    m_checking = true;
    m_freshFrom.reset();
    // Listed before abandon is called, because abandon may end the request on the spot and
    // finishJob must then find the job here to start the re-check. A job already finished is left
    // out, and its pending outcome comes to nothing.
    if (!job->finished)
        m_cutOff.append(job);
    if (job->abandon)
        job->abandon();

    const SettingsFailure unknown = SettingsFailure::saveUnknown();
    m_problems.insert(job->field, unknown.text);
    show();
    job->save->resolve(unknown);

    // A request that had already ended leaves nothing whose end would start
    // the re-check: start it now, or the queue would check for ever.
    if (m_cutOff.isEmpty()) {
        m_freshFrom = m_reads + 1;
        scheduleRecheck();
    }
}

void SettingsSaves::scheduleRecheck()
{
    // One re-check read is out at a time: the earlier one is abandoned, and should its outcome
    // still come, the new task number rejects it.
    if (m_recheckRead)
        std::exchange(m_recheckRead, {})();
    const qint64 read = ++m_reads;
    const qint64 task = ++m_recheckTasks;
    m_rechecking = task;

    QPointer<SettingsSaves> self(this);
    auto delivered = std::make_shared<bool>(false);
    Done done = [self, task, read, delivered](SettingsOutcome outcome) {
        if (std::exchange(*delivered, true))
            return;
        deliverLater(self, [self, task, read, outcome = std::move(outcome)] {
            if (self->m_rechecking != task)
                return;
            if (outcome.ok()) {
                self->m_recheckRead = {};
                self->receiveRead(outcome.value(), read, false);
            } else {
                self->recheckFailed(task, outcome.error());
            }
        });
    };
    Abandon abandon = m_context.fetch(std::move(done));
    if (m_rechecking == task)
        m_recheckRead = std::move(abandon);
}

void SettingsSaves::recheckFailed(qint64 task, const SettingsFailure& failure)
{
    m_recheckRead = {};
    if (!m_checking || m_closed || failure.kind == SettingsFailure::Kind::storeGone)
        return;
    const auto pause = recheckPause(m_failedChecks);
    ++m_failedChecks;
    show();
    QPointer<SettingsSaves> self(this);
    m_context.scheduler->after(pause, this, [self, task] {
        // retryCheck may have started a newer task during the pause; the number keeps this timer
        // from starting another.
        if (!self || self->m_rechecking != task || !self->m_checking || self->m_closed)
            return;
        self->scheduleRecheck();
    });
}

void SettingsSaves::stopRecheck()
{
    m_checking = false;
    m_freshFrom.reset();
    m_failedChecks = 0;
    // The check can also end through another read while the re-check's own is still out. That one
    // is then abandoned, and its outcome no longer matches a task.
    m_rechecking.reset();
    if (m_recheckRead)
        std::exchange(m_recheckRead, {})();
}

void SettingsSaves::retryCheck()
{
    // Without m_freshFrom the cut-off request has not ended, so a read now could not settle the
    // check. The failure count is kept, so the pauses do not start over at 1 s.
    if (m_checking && m_freshFrom && !m_closed)
        scheduleRecheck();
}

void SettingsSaves::close()
{
    if (m_closed)
        return;
    // Set before the abandon and resolve calls below, so that calls they make back into the queue
    // change nothing.
    m_closed = true;
    ++m_generation;
    m_rechecking.reset();
    if (m_recheckRead)
        std::exchange(m_recheckRead, {})();

    QList<JobRef> taken;
    if (m_running)
        taken.append(std::exchange(m_running, {}));
    taken.append(std::exchange(m_cutOff, {}));
    m_waiting.clear();
    m_drafts.clear();
    for (const JobRef& job : std::as_const(taken)) {
        if (job->abandon)
            job->abandon();
        job->save->resolve(SettingsFailure::saveUnknown());
    }
}

} // namespace ostrel
