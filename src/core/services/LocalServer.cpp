/*
 * Starts, stops, restarts and watches the login item's server, and waits for old server processes
 * to end before a new one takes over. Actions queue up in run(), which numbers them in m_request;
 * a job whose number is no longer the newest gives up at its next check. A successful start leaves
 * a follow-up running behind it, whose gate in m_starting holds back the next job. Processes that
 * may outlast a stop are kept in m_processes and in the defaults, so that the watch can take them
 * up again on a later launch. Coroutines that use members after a wait hold a QPointer and test it
 * first, because the object may be gone by then.
 */
#include "services/LocalServer.h"

#include <csignal>
#include <limits>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStringDecoder>
#include <qcoro/qcorosignal.h>

#include "platform/LoginItem.h"
#include "settings/Defaults.h"

namespace ostrel {

using namespace std::chrono_literals;

// A task's end that others wait for. A start follow-up's gate can also be
// cancelled: the follow-up then ends at its next check.
namespace detail {

// A Q_OBJECT class inside a .cpp needs the moc include at the end of the file; without it the
// signal has no definition.
class LocalServerGate : public QObject {
    Q_OBJECT
public:
    bool done = false;
    bool cancelled = false;
    void open()
    {
        // Set before the signal goes out, so that whoever calls wait() later returns at once
        // instead of waiting for a signal that has passed.
        done = true;
        emit opened();
    }
    // Static, and given the pointer by value: the coroutine's own copy keeps the gate alive while
    // it is suspended, even if the server drops its own.
    static QCoro::Task<> wait(std::shared_ptr<LocalServerGate> gate)
    {
        if (!gate->done)
            co_await qCoro(gate.get(), &LocalServerGate::opened);
    }
signals:
    void opened();
};

} // namespace detail

// ---- records -----------------------------------------------------------------------

std::optional<LocalServerRunning> LocalServerRunning::fromJson(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    LocalServerRunning running;
    if (const QJsonValue build = object.value(QStringLiteral("build")); build.isString())
        running.build = build.toString();
    if (const QJsonValue service = object.value(QStringLiteral("service")); service.isBool())
        running.service = service.toBool();
    if (const QJsonValue agents = object.value(QStringLiteral("agents")); agents.isArray()) {
        // The flag is set only when every agent says whether it is busy. An empty list gives
        // false, but [{"busy":true},{}] leaves it unset, since one silent agent makes the whole
        // answer unknown.
        bool busy = false;
        bool whole = true;
        for (const QJsonValue& agent : agents.toArray()) {
            const QJsonValue flag = agent.toObject().value(QStringLiteral("busy"));
            if (!agent.isObject() || !flag.isBool()) {
                whole = false;
                break;
            }
            busy = busy || flag.toBool();
        }
        if (whole)
            running.busy = busy;
    }
    return running;
}

// Checks in two passes. A non-array element or a number that is not whole discards the entire
// list, while a pair of the wrong size or range only drops itself: [[12,5],[7]] gives one process,
// [[12,5],["x",1]] gives none.
QList<LocalServerPid> LocalServerSystem::readLeavingPids(const QJsonValue& stored)
{
    QList<LocalServerPid> out;
    if (!stored.isArray())
        return out;
    auto isInteger = [](const QJsonValue& v) {
        return v.isDouble() && v.toDouble() == double(qint64(v.toDouble()));
    };
    const QJsonArray array = stored.toArray();
    for (const QJsonValue& element : array) {
        if (!element.isArray())
            return {};
        for (const QJsonValue& number : element.toArray()) {
            if (!isInteger(number))
                return {};
        }
    }
    for (const QJsonValue& element : array) {
        const QJsonArray pair = element.toArray();
        if (pair.size() != 2)
            continue;
        const qint64 id = qint64(pair.at(0).toDouble());
        const qint64 started = qint64(pair.at(1).toDouble());
        if (id < std::numeric_limits<qint32>::min() || id > std::numeric_limits<qint32>::max() || started < 0)
            continue;
        out.append(LocalServerPid{qint32(id), quint64(started)});
    }
    return out;
}

// The id goes first and the started value second, as readLeavingPids() expects them.
QJsonArray LocalServerSystem::writeLeavingPids(const QList<LocalServerPid>& pids)
{
    QJsonArray out;
    for (const LocalServerPid& pid : pids)
        out.append(QJsonArray{qint64(pid.id), qint64(pid.started)});
    return out;
}

// ---- the object --------------------------------------------------------------------

LocalServer::LocalServer(LocalServerSystem system, QObject* parent)
    : LocalServerControl(parent), m_system(std::move(system))
{
    // Both are used further down without a null check.
    Q_ASSERT(m_system.item && m_system.defaults);
    // Goes straight into the member, since setProcesses() would write to the defaults what was
    // just read from them.
    m_processes = LocalServerSystem::readLeavingPids(m_system.defaults->value(QString::fromLatin1(leavingKey)));
    if (!m_system.hasServer)
        setState(State::missing);
    // Not awaited: a QCoro task starts at once and runs on without its handle, so the state may
    // arrive only after the constructor has returned.
    refreshState();
}

LocalServer::~LocalServer() = default;

// Only the last step asks the login item. Callers await this and then read state(), which may have
// changed during any wait before it.
QCoro::Task<> LocalServer::refreshState()
{
    if (!m_system.hasServer) {
        setState(State::missing);
        co_return;
    }
    if (!m_system.normalLaunch) {
        setState(State::off);
        co_return;
    }
    QPointer<LocalServer> self(this);
    const LoginItem::Status status = co_await m_system.item->status();
    if (!self)
        co_return;
    switch (status) {
    case LoginItem::Status::enabled:
        setState(State::on);
        break;
    case LoginItem::Status::requiresApproval:
        setState(State::needsApproval);
        break;
    case LoginItem::Status::notRegistered:
    case LoginItem::Status::notFound:
        setState(State::off);
        break;
    }
}

void LocalServer::kickstart()
{
    // The phase test keeps a server that is being stopped from being woken again.
    if (state() == State::on && phase() != Phase::stopping)
        m_system.item->kickstart();
}

// Asks the login item afresh instead of trusting state(), and touches no member after the wait, so
// it needs no guard of its own.
QCoro::Task<bool> LocalServer::isOff()
{
    co_return LoginItem::isOff(co_await m_system.item->status());
}

QCoro::Task<bool> LocalServer::answers(QUrl address)
{
    // Copied into the coroutine, so the function outlives the server if that is destroyed during
    // the read.
    const auto read = m_system.read;
    co_return (co_await read(address)).has_value();
}

void LocalServer::showLog()
{
    if (!m_system.logPath.isEmpty() && m_system.open)
        m_system.open(m_system.logPath);
}

bool LocalServer::hasLogFile() const
{
    return !m_system.logPath.isEmpty() && QFileInfo::exists(m_system.logPath);
}

std::optional<QString> LocalServer::readLogTail(int lines) const
{
    if (m_system.logPath.isEmpty())
        return std::nullopt;
    return tailOf(m_system.logPath, lines);
}

// Gives at most the last `lines` non-empty lines from the last 4000 bytes, or nothing when the
// file can't be opened, is empty or isn't valid UTF-8.
std::optional<QString> LocalServer::tailOf(const QString& path, int lines)
{
    constexpr qint64 window = 4000;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = std::max<qint64>(file.size(), 0);
    // A file of 10000 bytes is read from 6000 on, so the first line may be cut; one of 4000 bytes
    // or less is read whole.
    const qint64 start = size >= window ? size - window : 0;
    file.seek(start);
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return std::nullopt;
    // A window that starts inside a character begins with up to three of
    // its continuation bytes; they are dropped rather than spoil the rest.
    if (start > 0) {
        qsizetype skip = 0;
        while (skip < 3 && skip < bytes.size() && (quint8(bytes.at(skip)) & 0xC0) == 0x80)
            ++skip;
        bytes.remove(0, skip);
    }
    // Stateless makes a character that is cut off at the end count as an error instead of being
    // held back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    // Blank lines don't count towards the limit: "a\n\nb\n" with one line asked for gives "b".
    QStringList pieces = text.split(u'\n', Qt::SkipEmptyParts);
    if (pieces.size() > lines)
        pieces = pieces.mid(pieces.size() - lines);
    const QString out = pieces.join(u'\n');
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

// Changes the list and its stored copy together, so the defaults match the member after each
// change. An unchanged list writes nothing, and an empty one removes the key.
void LocalServer::setProcesses(QList<LocalServerPid> processes)
{
    if (processes == m_processes)
        return;
    m_processes = std::move(processes);
    const QString key = QString::fromLatin1(leavingKey);
    if (m_processes.isEmpty())
        m_system.defaults->remove(key);
    else
        m_system.defaults->setValue(key, LocalServerSystem::writeLeavingPids(m_processes));
}

// ---- the watch ---------------------------------------------------------------------

void LocalServer::startChecking(QUrl address)
{
    // One watch at a time: a second call is ignored, its address included, until the running watch
    // has ended.
    if (m_checking)
        return;
    m_checking = true;
    watch(QPointer<LocalServer>(this), std::move(address));
}

// Static, with the pointer as a parameter, because the loop may outlive the server. Leftovers of
// an earlier run are dealt with before the first check.
QCoro::Task<> LocalServer::watch(QPointer<LocalServer> self, QUrl url)
{
    co_await self->recover();
    int misses = 0;
    while (self) {
        const Pass pass = co_await self->checkOnce(url, misses);
        if (!self || pass.end)
            break;
        misses = pass.misses;
        const auto pause = self->m_system.pause; // a copy: the server is not held while waiting
        co_await pause(5s);
    }
    if (self)
        self->m_checking = false;
}

// Does one pass of the watch and says whether it was the last. A pass that meets a running action
// changes nothing and keeps the count of misses.
QCoro::Task<LocalServer::Pass> LocalServer::checkOnce(QUrl url, int misses)
{
    if (phase() != Phase::none)
        co_return Pass{false, misses};
    QPointer<LocalServer> self(this);
    co_await refreshState();
    if (!self)
        co_return Pass{true, misses};
    if (state() != State::on || !m_system.packed) {
        setNeedsRestart(false);
        co_return Pass{true, misses};
    }
    // Noted before the read: if an action begins meanwhile, the reply may describe a server that
    // is being replaced, so it is thrown away and the next pass asks again.
    const int request = m_request;
    const auto read = m_system.read;
    const std::optional<LocalServerRunning> running = co_await read(url);
    if (!self)
        co_return Pass{true, misses};
    if (m_request != request || phase() != Phase::none)
        co_return Pass{false, misses};
    // Compares with the version that startService() stored at the last successful registration.
    const bool registeredForThisBuild
        = m_system.defaults->value(QString::fromLatin1(registeredForKey)) == QJsonValue(m_system.version);
    if (!running) {
        ++misses;
        // Equality makes the wake-up happen once, at the third miss in a row, about ten seconds
        // after the first. The watch gives up at the 61st, after 60 pauses of five seconds, so
        // five minutes plus the time of the reads.
        if (misses == 3) {
            kickstart();
            setNeedsRestart(m_system.mayReplace && !registeredForThisBuild);
        }
        co_return Pass{misses >= 61, misses};
    }
    // A server that doesn't report itself as the service never asks for a restart here. One that
    // does needs it when the registration is from another version or its build differs from the
    // packed one; a reply without a build doesn't count as different.
    setNeedsRestart(m_system.mayReplace && running->service == true
                    && (!registeredForThisBuild || (running->build && running->build != m_system.packed)));
    co_return Pass{true, misses};
}

// ---- the action queue --------------------------------------------------------------

QCoro::Task<std::optional<OstrelError>> LocalServer::run(Job job)
{
    // The number is taken before any waiting, so jobs already queued learn at once that they are
    // outdated. With on, off and on again in quick succession, the off job finds 3 where it holds
    // 2, is skipped and returns no failure.
    const int request = ++m_request;
    const std::shared_ptr<Gate> previous = m_work;
    auto gate = std::make_shared<Gate>();
    // Put in place before the first wait, so that the next caller queues behind this job and not
    // beside it.
    m_work = gate;
    QPointer<LocalServer> self(this);
    std::optional<OstrelError> failure;
    if (previous)
        co_await Gate::wait(previous);
    // Tested only after the previous job has ended, because that job may itself have begun a start
    // follow-up.
    if (self && m_starting)
        co_await Gate::wait(m_starting);
    if (self) {
        if (m_request == request)
            failure = co_await job(request);
        if (self)
            finish(request);
    }
    // The next job waits for this one whether it failed or not.
    gate->open();
    co_return failure;
}

void LocalServer::finish(int request)
{
    // Leaves the phase alone when a newer action owns it or a start follow-up is still running;
    // follow() clears it then.
    if (request == m_request && !m_starting && phase() != Phase::none)
        setPhase(Phase::none);
}

QCoro::Task<std::optional<OstrelError>> LocalServer::turnOn(QUrl address)
{
    QPointer<LocalServer> self(this);
    co_await refreshState();
    if (!self)
        co_return std::nullopt;
    if (state() == State::missing)
        co_return OstrelError{noServerText, {}, {}};
    // Shows the start while the job is still queued. A phase already set by another action stays
    // until startService() changes it.
    if (phase() == Phase::none)
        setPhase(Phase::starting);
    // run() tests its own pointer right before it calls the job, so the captured `this` is alive
    // at that moment.
    Job job = [this, address](int request) { return startJob(address, request); };
    co_return co_await run(std::move(job));
}

QCoro::Task<std::optional<OstrelError>> LocalServer::startJob(QUrl url, int request)
{
    setProblem({});
    QPointer<LocalServer> self(this);
    co_await refreshState();
    if (!self)
        co_return std::nullopt;
    // An item that is on or awaits approval is already registered. kickstart() itself does nothing
    // unless the state is on.
    if (state() != State::off) {
        kickstart();
        co_return std::nullopt;
    }
    co_return co_await startService(url, request);
}

QCoro::Task<std::optional<OstrelError>> LocalServer::startService(QUrl url, int request)
{
    QPointer<LocalServer> self(this);
    // A copy, so that its functions stay valid even if the server is destroyed during a wait.
    const LocalServerSystem system = m_system;
    // A listener that says it is not the service belongs to someone else, and registering is
    // refused. One that gives no readable reply is left to the wait for the old server below.
    if (co_await system.listening(url)) {
        const std::optional<LocalServerRunning> running = co_await system.read(url);
        if (running && running->service == false)
            co_return OstrelError{outsideText, {}, {}};
    }
    // Tries up to five times with two seconds between. Each try first waits for the old server,
    // which could still hold the address.
    for (int attempt = 1;; ++attempt) {
        if (!self)
            co_return std::nullopt;
        const bool ended = co_await waitForOldServer(url);
        if (!self)
            co_return std::nullopt;
        if (!ended)
            co_return OstrelError{onlyPort() ? portText : oldServerText, {}, {}};
        if (m_request != request)
            co_return std::nullopt;
        if (phase() != Phase::starting)
            setPhase(Phase::starting);
        const std::optional<QString> failure = co_await system.item->registerItem();
        if (!self)
            co_return std::nullopt;
        co_await refreshState();
        if (!self)
            co_return std::nullopt;
        // The item's state outweighs the reported failure: if it is on or awaits approval
        // afterwards, the registration counts as done.
        if (!failure || state() == State::on || state() == State::needsApproval)
            break;
        if (attempt == 5)
            co_return OstrelError{QStringLiteral("Could not start Ostrel’s server: ") + *failure, {}, {}};
        co_await system.pause(2s);
        if (!self || m_request != request)
            co_return std::nullopt;
    }
    m_system.defaults->setValue(QString::fromLatin1(registeredForKey), m_system.version);
    setNeedsRestart(false);
    setChanges(changes() + 1);
    // Returns while the follow-up still runs, so the job ends here but the starting phase lasts
    // until the server answers or time runs out.
    followStart(url);
    co_return std::nullopt;
}

void LocalServer::followStart(QUrl url)
{
    if (state() != State::on)
        return;
    if (phase() != Phase::starting)
        setPhase(Phase::starting);
    setStuck(false);
    kickstart();
    // The gate must be in m_starting before follow() is called, since that runs at once up to its
    // first suspension and clears m_starting when it is done.
    auto gate = std::make_shared<Gate>();
    m_starting = gate;
    follow(QPointer<LocalServer>(this), std::move(url), m_request, gate);
}

// Polls until the server answers, up to 20 reads or 20 seconds, whichever ends first. With reads
// of three seconds and pauses of one, the fifth read ends at 19 seconds, so a sixth follows; it
// ends at 23 and is the last.
QCoro::Task<> LocalServer::follow(QPointer<LocalServer> self, QUrl url, int request, std::shared_ptr<Gate> gate)
{
    const LocalServerSystem system = self->m_system;
    const auto deadline = system.now() + 20s;
    bool answered = false;
    for (int pass = 0; pass < 20; ++pass) {
        const std::optional<LocalServerRunning> running = co_await system.read(url);
        if (running) {
            answered = true;
            break;
        }
        if (!self || self->m_request != request || gate->cancelled || system.now() >= deadline)
            break;
        co_await system.pause(1s);
        if (gate->cancelled)
            break;
    }
    if (self) {
        // Silence counts as stuck only when the follow-up ran its full time; one that was
        // cancelled or overtaken proves nothing.
        if (!answered && self->m_request == request && !gate->cancelled)
            self->setStuck(true);
        // A later start may have put its own gate here, which must stay.
        if (self->m_starting == gate)
            self->m_starting.reset();
        if (self->m_request == request && self->phase() != Phase::none)
            self->setPhase(Phase::none);
    }
    // Opened last, and even if the server is gone: a waiting job may resume right here and must
    // find m_starting already cleared.
    gate->open();
}

QCoro::Task<std::optional<OstrelError>> LocalServer::turnOff()
{
    // Done before queueing; otherwise run() could wait some 20 seconds for the follow-up to end by
    // itself.
    if (m_starting)
        m_starting->cancelled = true;
    if (phase() != Phase::stopping)
        setPhase(Phase::stopping);
    Job job = [this](int request) { return stopJob(request); };
    co_return co_await run(std::move(job));
}

QCoro::Task<std::optional<OstrelError>> LocalServer::stopJob(int)
{
    setProblem({});
    setStuck(false);
    QPointer<LocalServer> self(this);
    co_await refreshState();
    if (!self || state() == State::off)
        co_return std::nullopt;
    const auto readJob = m_system.job;
    // Read while the item is still registered, so that unregister() can remember these processes
    // before it asks for the removal.
    const LocalServerJob job = co_await readJob();
    if (!self)
        co_return std::nullopt;
    if (auto failure = co_await unregister(job))
        co_return failure;
    // Without an address only living processes count, not who holds the port. A timeout is no
    // failure of the stop; it shows through stillStopping().
    if (self)
        co_await waitForOldServer(std::nullopt);
    co_return std::nullopt;
}

QCoro::Task<std::optional<OstrelError>> LocalServer::unregister(LocalServerJob job)
{
    QPointer<LocalServer> self(this);
    const LocalServerSystem system = m_system;
    // Stored before the request, so a later launch still knows these processes if the app quits
    // midway. The second reading below adds those that appeared in between.
    remember(job);
    const std::optional<QString> failure = co_await system.item->unregisterItem();
    const LocalServerJob now = co_await system.job();
    if (!self)
        co_return std::nullopt;
    remember(now);
    co_await refreshState();
    if (!self)
        co_return std::nullopt;
    bool gone = !failure;
    // A reported failure is forgiven when the item turns out to be off after all.
    if (!gone)
        gone = co_await isOff();
    if (gone) {
        if (self)
            setNeedsRestart(false);
        co_return std::nullopt;
    }
    co_return OstrelError{QStringLiteral("Could not stop Ostrel’s server: ") + *failure, {}, {}};
}

// Answers true when nothing is left to ask: the restart was done, failed with its problem set, or
// did not apply. False means that it only set a question, and the caller has to call again with
// force.
QCoro::Task<bool> LocalServer::restart(bool force, QUrl address)
{
    QPointer<LocalServer> self(this);
    co_await refreshState();
    if (!self || !m_system.mayReplace || state() != State::on)
        co_return true;
    if (force) {
        Job job = [this, address](int request) { return restartJob(address, request); };
        const auto failure = co_await run(std::move(job));
        if (failure && self)
            setProblem(failure->message);
        co_return true;
    }
    const RestartQuestion question = co_await findRestartQuestion(address);
    if (self)
        setRestartQuestion(question);
    co_return false;
}

QCoro::Task<LocalServerControl::RestartQuestion> LocalServer::findRestartQuestion(QUrl url)
{
    const LocalServerSystem system = m_system;
    const std::optional<LocalServerRunning> running = co_await system.read(url);
    // Both values must be known. A service whose reply leaves out one agent's flag is judged by
    // the port alone, and so gives portInUse while it listens.
    if (running && running->service && running->busy)
        co_return *running->busy ? RestartQuestion::busy : RestartQuestion::idle;
    co_return co_await system.listening(url) ? RestartQuestion::portInUse : RestartQuestion::noAnswer;
}

QCoro::Task<std::optional<OstrelError>> LocalServer::restartJob(QUrl url, int request)
{
    setProblem({});
    QPointer<LocalServer> self(this);
    const LocalServerSystem system = m_system;
    co_await refreshState();
    if (!self || state() != State::on)
        co_return std::nullopt;
    const LocalServerJob job = co_await system.job();
    const std::optional<LocalServerRunning> running = co_await system.read(url);
    // The last exit before the old server is touched. Once it is unregistered, an overtaken
    // restart ends inside startService() instead, and the item stays off.
    if (!self || m_request != request)
        co_return std::nullopt;
    if (running && running->service == false)
        co_return OstrelError{outsideText, {}, {}};
    if (phase() != Phase::stopping)
        setPhase(Phase::stopping);
    if (auto failure = co_await unregister(job))
        co_return failure;
    if (!self)
        co_return std::nullopt;
    co_return co_await startService(url, request);
}

// ---- the old server ----------------------------------------------------------------

void LocalServer::remember(const LocalServerJob& job)
{
    QList<LocalServerPid> processes = m_processes;
    for (const LocalServerPid& pid : job.processes) {
        if (!processes.contains(pid))
            processes.append(pid);
    }
    setProcesses(std::move(processes));
}

void LocalServer::keepAlive()
{
    QList<LocalServerPid> alive;
    for (const LocalServerPid& pid : m_processes) {
        if (m_system.alive(pid))
            alive.append(pid);
    }
    setProcesses(std::move(alive));
}

// True while the old server is in the way: a remembered process lives or, if an address is wanted,
// something listens there. It also returns false when the object is gone, so callers must test
// their pointer before they use the answer.
QCoro::Task<bool> LocalServer::checkOldServer()
{
    QPointer<LocalServer> self(this);
    const LocalServerSystem system = m_system;
    const LocalServerJob job = co_await system.job();
    if (!self)
        co_return false;
    remember(job);
    // Comes after remember(), so that processes which were just listed but have already ended drop
    // out at once.
    keepAlive();
    if (!m_wanted) {
        setOnlyPort(false);
        co_return !m_processes.isEmpty();
    }
    const bool inUse = co_await system.listening(*m_wanted);
    if (!self)
        co_return false;
    if (inUse) {
        // Set when the port is taken though no remembered process lives; there is then nothing
        // that forceStop() could signal.
        setOnlyPort(m_processes.isEmpty());
        co_return true;
    }
    setOnlyPort(false);
    co_return !m_processes.isEmpty();
}

QCoro::Task<bool> LocalServer::waitForOldServer(std::optional<QUrl> url)
{
    QPointer<LocalServer> self(this);
    const LocalServerSystem system = m_system;
    // Kept in a member because followOld() goes on checking the same address after this wait has
    // given up.
    m_wanted = url;
    bool ended = false;
    // Makes 61 checks with 60 pauses of 250 ms between them, so about 15 seconds plus the time of
    // the checks.
    for (int check = 0; check <= 60; ++check) {
        const bool holding = co_await checkOldServer();
        if (!self)
            co_return false;
        if (!holding) {
            ended = true;
            break;
        }
        if (check < 60)
            co_await system.pause(250ms);
        if (!self)
            co_return false;
    }
    // After a timeout the polling goes on in the background, so the note about the old server
    // disappears once that has ended.
    setStillStopping(!ended);
    if (!ended)
        followOldServer();
    else if (canForceStop())
        setCanForceStop(false);
    co_return ended;
}

void LocalServer::followOldServer()
{
    if (m_following)
        return;
    m_following = true;
    followOld(QPointer<LocalServer>(this));
}

QCoro::Task<> LocalServer::followOld(QPointer<LocalServer> self)
{
    int polls = 0;
    while (self) {
        const bool holding = co_await self->checkOldServer();
        if (!self)
            co_return;
        // An old server counts only while the login item is off.
        bool still = holding;
        if (still)
            still = co_await self->isOff();
        if (!self)
            co_return;
        self->setStillStopping(still);
        if (still) {
            ++polls;
            // Forcing is offered from the 61st poll in a row that still finds the old server, so
            // after about a minute, and only when there is a process to signal.
            self->setCanForceStop(polls > 60 && !self->onlyPort());
        } else {
            polls = 0;
            self->setCanForceStop(false);
        }
        // Goes on while an action runs even if nothing is left over, since that action may leave
        // an old server behind and followOldServer() starts no second loop.
        if (!self->stillStopping() && self->phase() == Phase::none)
            break;
        const auto pause = self->m_system.pause;
        co_await pause(1s);
    }
    if (self) {
        // Cleared before the wait, so that a new follow-up can begin while the state is being
        // refreshed.
        self->m_following = false;
        co_await self->refreshState();
    }
}

// Takes up the processes stored by an earlier run. They are leftovers only if the item is off;
// while it is on, they may be the server in use.
QCoro::Task<> LocalServer::recover()
{
    if (m_processes.isEmpty())
        co_return;
    QPointer<LocalServer> self(this);
    setRecovering(true);
    const bool holding = co_await checkOldServer();
    if (!self)
        co_return;
    bool off = false;
    if (holding)
        off = co_await isOff();
    if (off && self) {
        setStillStopping(true);
        followOldServer();
    }
    if (self)
        setRecovering(false);
}

// Works only once followOld() has allowed it, and not twice at a time. Sends SIGTERM, waits up to
// 20 pauses of 250 ms, five seconds, and then does the same with SIGKILL.
QCoro::Task<> LocalServer::forceStop()
{
    if (!canForceStop() || forcing())
        co_return;
    QPointer<LocalServer> self(this);
    const LocalServerSystem system = m_system;
    setForcing(true);
    setProblem({});
    for (const int signal : {SIGTERM, SIGKILL}) {
        co_await checkOldServer();
        if (!self)
            co_return;
        // Asked anew before each signal: if the item has been turned on meanwhile, the listed
        // processes may belong to the new server and must not be hit.
        const bool off = co_await isOff();
        if (!off) {
            if (self)
                setForcing(false);
            co_return;
        }
        if (!self)
            co_return;
        // Each process is tested right before its signal, as it may have ended during the waits
        // above. Nothing suspends inside this loop, so the list can't change under it.
        for (const LocalServerPid& pid : m_processes) {
            if (system.alive(pid))
                system.signal(pid, signal);
        }
        keepAlive();
        if (m_processes.isEmpty()) {
            setForcing(false);
            co_return;
        }
        for (int wait = 1; wait <= 20; ++wait) {
            co_await system.pause(250ms);
            if (!self)
                co_return;
            // After the last pause the next signal's round does the looking, starting with
            // checkOldServer().
            if (wait == 20)
                break;
            keepAlive();
            if (m_processes.isEmpty()) {
                setForcing(false);
                co_return;
            }
        }
    }
    // Reached only when neither signal emptied the list in its round.
    setProblem(couldNotEndText);
    setForcing(false);
}

} // namespace ostrel

#include "LocalServer.moc"
