/*
 * Keeps a table of outstanding position requests and moves each one from start, through a possible
 * wait for permission, to acquiring and an answer. start() either answers at once or leaves an
 * entry behind; wait() collects the answer of an acquiring entry. Reports from the source reach
 * answer() and authorizationChanged(), which settle entries, while cancelling and dropping share
 * settle(). refresh() reads the table to decide whether the source should run and how accurately,
 * so it must follow a change that adds or removes acquiring entries.
 */
#include "workspace/WorkspaceLocation.h"

#include <cmath>
#include <vector>

#include "platform/Scheduler.h"

namespace ostrel {

WorkspaceLocation::WorkspaceLocation(Factory make, Scheduler& clock, QObject* parent)
    : QObject(parent)
    , m_make(std::move(make))
    , m_clock(clock)
{
}

WorkspaceLocation::~WorkspaceLocation()
{
    // Whoever still waits hears that it ended.
    settle([](const Request&) { return true; });
}

std::chrono::milliseconds WorkspaceLocation::now() const
{
    return m_clock.now();
}

// The source is made on first use, with this service as its delegate. refresh() gets here only
// when a request is acquiring or a fix is running, so ending an idle service never creates a
// source.
LocationManaging& WorkspaceLocation::manager()
{
    if (!m_made)
        m_made = m_make(*this);
    return *m_made;
}

bool WorkspaceLocation::fresh(const Entry& entry, std::chrono::milliseconds now) const
{
    // Written as a negated comparison so that NaN is refused along with zero and negatives. With a
    // maximum age of 30, a position 12 or exactly 30 seconds old is fresh and one 31 seconds old
    // is not.
    if (!m_last || !(entry.maximumAge > 0))
        return false;
    const double age = std::chrono::duration<double>(now - m_last->at).count();
    return entry.maximumAge >= age;
}

void WorkspaceLocation::start(const Request& request, bool highAccuracy, double maximumAgeSeconds,
                              std::chrono::milliseconds now, StartDone done)
{
    // Reusing a key ends the earlier request first, so its callbacks hear of the end instead of
    // being overwritten. Those callbacks run before the new entry exists.
    cancel(request);
    Entry entry;
    entry.highAccuracy = highAccuracy;
    entry.maximumAge = maximumAgeSeconds;
    const int status = manager().authorizationStatus();
    if (status == LocationManaging::notDetermined) {
        entry.started = std::move(done);
        m_requests[request] = std::move(entry);
        // Every start that finds the permission undetermined asks again.
        manager().requestWhenInUseAuthorization();
        return;
    }
    if (status != LocationManaging::authorized) {
        m_requests.erase(request);
        done(Start::denied, std::nullopt);
        return;
    }
    // An answer from the cached position leaves no entry, so a later wait() for the same request
    // finds nothing to wait for.
    if (fresh(entry, now)) {
        done(Start::position, m_last->location);
        return;
    }
    entry.acquiring = true;
    m_requests[request] = std::move(entry);
    // The entry is stored before the source is asked: a report made during this call finds it and
    // is kept there for wait() to collect.
    refresh();
    done(Start::acquiring, std::nullopt);
}

void WorkspaceLocation::wait(const Request& request, WaitDone done)
{
    auto found = m_requests.find(request);
    // A request still held for permission cannot be waited on yet. A second wait on the same
    // request is turned away and the first stays in place.
    if (found == m_requests.end() || !found->second.acquiring || found->second.waiter) {
        done(std::nullopt);
        return;
    }
    if (found->second.result) {
        const Answer answer = *found->second.result;
        m_requests.erase(found);
        done(answer);
        return;
    }
    found->second.waiter = std::move(done);
}

void WorkspaceLocation::cancel(const Request& request)
{
    settle([&request](const Request& key) { return key == request; });
}

void WorkspaceLocation::drop(const void* owner, const QString& document)
{
    settle([owner, &document](const Request& key) { return key.owner == owner && key.document == document; });
}

void WorkspaceLocation::dropAll(const void* owner)
{
    settle([owner](const Request& key) { return key.owner == owner; });
}

// Moves the selected entries out of the table, so callbacks can start or cancel requests without
// disturbing the loop. An entry holds a start callback or a waiter, never both, since wait()
// accepts only acquiring entries; one with neither ends silently.
void WorkspaceLocation::settle(const std::function<bool(const Request&)>& selects)
{
    std::vector<Entry> ended;
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        if (selects(it->first)) {
            ended.push_back(std::move(it->second));
            it = m_requests.erase(it);
        } else {
            ++it;
        }
    }
    if (ended.empty())
        return;
    // The bookkeeping is done before anyone hears of it.
    refresh();
    for (Entry& entry : ended) {
        if (entry.started)
            entry.started(Start::cancelled, std::nullopt);
        if (entry.waiter)
            entry.waiter(std::nullopt);
    }
}

void WorkspaceLocation::refresh()
{
    bool any = false;
    bool high = false;
    for (const auto& [key, entry] : m_requests) {
        if (entry.acquiring && !entry.result) {
            any = true;
            high = high || entry.highAccuracy;
        }
    }
    if (!any) {
        if (m_requesting) {
            m_requesting = false;
            manager().stopUpdatingLocation();
        }
        return;
    }
    // Accuracy is adjusted even while a fix is running. If a hundred-metre request is in flight
    // and a high-accuracy one joins, the setting rises to best without a second requestLocation().
    const double wanted = high ? LocationManaging::accuracyBest : LocationManaging::accuracyHundredMeters;
    LocationManaging& source = manager();
    const double current = source.desiredAccuracy();
    if (std::isnan(current) || current != wanted)
        source.setDesiredAccuracy(wanted);
    // The fix in flight serves everybody.
    if (m_requesting)
        return;
    // Set before the request, because a source that reports at once calls answer(), which clears
    // the flag; setting it afterwards would claim a fix that had already ended.
    m_requesting = true;
    source.requestLocation();
}

void WorkspaceLocation::answer(const Answer& answer, std::chrono::milliseconds now)
{
    m_requesting = false;
    std::vector<WaitDone> waiting;
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        Entry& entry = it->second;
        if (!entry.acquiring) {
            ++it;
            continue;
        }
        // Age is checked when a further answer arrives: one kept at second 10 is still there at
        // second 70, and goes if the next comes at second 71.
        if (entry.result) {
            // A newer answer never replaces a kept one; a kept one goes stale.
            if (now - entry.answeredAt > keptAnswer)
                it = m_requests.erase(it);
            else
                ++it;
            continue;
        }
        if (!entry.waiter) {
            entry.result = answer;
            entry.answeredAt = now;
            ++it;
            continue;
        }
        waiting.push_back(std::move(entry.waiter));
        it = m_requests.erase(it);
    }
    // Waiters run after the loop because they may change the table. No refresh() is needed: each
    // acquiring entry left in the loop has a result.
    for (WaitDone& done : waiting)
        done(answer);
}

void WorkspaceLocation::authorizationChanged(int status, std::chrono::milliseconds now)
{
    if (status == LocationManaging::notDetermined)
        return;
    const bool granted = status == LocationManaging::authorized;
    std::vector<std::pair<StartDone, Start>> settled;
    std::optional<LocationFix> cached;
    bool refreshNeeded = false;
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        Entry& entry = it->second;
        if (!entry.started) {
            ++it;
            continue;
        }
        if (granted && fresh(entry, now)) {
            cached = m_last->location;
            settled.emplace_back(std::move(entry.started), Start::position);
            it = m_requests.erase(it);
        } else if (granted) {
            // A moved-from std::function has no guaranteed state, so `started` is cleared
            // explicitly. Otherwise settle() could take this acquiring request for one still held
            // for permission.
            StartDone done = std::move(entry.started);
            entry.started = nullptr;
            entry.acquiring = true;
            settled.emplace_back(std::move(done), Start::acquiring);
            refreshNeeded = true;
            ++it;
        } else {
            settled.emplace_back(std::move(entry.started), Start::denied);
            it = m_requests.erase(it);
        }
    }
    if (refreshNeeded)
        refresh();
    for (auto& [done, outcome] : settled)
        done(outcome, outcome == Start::position ? cached : std::nullopt);
    // Requests held for permission were told above. This reaches those already acquiring when
    // permission was withdrawn: waiters hear the denial, and the others keep it for their wait().
    if (!granted)
        answer(Answer{std::nullopt, Failure::denied}, now);
}

void WorkspaceLocation::locationAuthorizationChanged(int status)
{
    authorizationChanged(status, m_clock.now());
}

void WorkspaceLocation::locationsUpdated(const QList<LocationFix>& fixes)
{
    if (fixes.isEmpty())
        return;
    const std::chrono::milliseconds now = m_clock.now();
    // Stored before answering, so a callback that starts a new request can already be served from
    // it. It is dated by the service's clock, not by the fix's own timestamp, because fresh()
    // compares it with that clock.
    m_last = Last{fixes.last(), now};
    answer(Answer{fixes.last(), Failure::unavailable}, now);
}

void WorkspaceLocation::locationFailed(int code)
{
    answer(Answer{std::nullopt, code == permissionDenied ? Failure::denied : Failure::unavailable}, m_clock.now());
}

} // namespace ostrel
