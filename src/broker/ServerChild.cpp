/*
 * Starts the server with one end of a socket pair on descriptor 3 and carries JSON lines over the
 * other end. A request gets an id, is filed in m_waiting and queued in m_outgoing, which flush()
 * drains as far as the socket allows. readChannel() cuts incoming bytes into lines, and
 * handleLine() matches each reply to its callback through take(), so the reply, a failed write and
 * the channel's end compete for one entry and only the first finds it. The process's exit is
 * watched apart from the channel, so either may be noticed first.
 */
#include "broker/ServerChild.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <QJsonDocument>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/Json.h"

namespace ostrel {

namespace {

constexpr qsizetype readBufferBytes = 65536;

BrokerFailure stopped()
{
    return BrokerFailure{QStringLiteral("Ostrel’s server stopped.")};
}

// An exit code of 3 gives 3; death by SIGKILL, signal 9, gives 128 + 9 = 137.
int statusOf(int waitStatus)
{
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return WEXITSTATUS(waitStatus);
}

} // namespace

Result<std::unique_ptr<ServerChild>, BrokerFailure>
ServerChild::start(const QByteArray& executable, const QByteArrayList& arguments, Environment environment)
{
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return BrokerFailure{QStringLiteral("socketpair: ") + QString::number(errno)};

    // Both ends move above the standard descriptors and 3, so that putting
    // the server's end on 3 in the child can never clash with either of them.
    int ends[2] = {-1, -1};
    // The first errno is kept here because the close() that follows may overwrite it.
    int moveError = 0;
    for (int i = 0; i < 2; ++i) {
        ends[i] = ::fcntl(pair[i], F_DUPFD_CLOEXEC, 10);
        if (ends[i] < 0 && moveError == 0)
            moveError = errno;
        ::close(pair[i]);
    }
    if (moveError != 0) {
        for (int fd : ends) {
            if (fd >= 0)
                ::close(fd);
        }
        return BrokerFailure{QStringLiteral("fcntl: ") + QString::number(moveError)};
    }
    const int ours = ends[0];
    const int theirs = ends[1];

    // The environment is this function's own copy, so the caller's stays as it was; a value
    // already under this name is replaced.
    environment.insert("OSTREL_ADMIN_FD", "3");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on 3 does not inherit close-on-exec, so it survives into the server, while
    // everything from 4 up is closed there.
    posix_spawn_file_actions_adddup2(&actions, theirs, 3);
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    defaultSignals(&attributes);

    // The arrays hold the text that the pointers refer to, so both must live until posix_spawn
    // returns.
    const CStringArray argv(QByteArrayList{executable} + arguments);
    const CStringArray envp(environment);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, executable.constData(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(theirs);
    // posix_spawn returns its error number instead of setting errno. The broker's copy of the
    // server's end is closed by now, whatever the result: left open, it would keep our end from
    // seeing end of file when the server goes.
    if (rc != 0) {
        ::close(ours);
        return BrokerFailure{QStringLiteral("Could not start ") + QString::fromLocal8Bit(executable)
                             + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(rc))};
    }
    ::fcntl(ours, F_SETFL, ::fcntl(ours, F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<ServerChild>(new ServerChild(pid, ours));
}

ServerChild::ServerChild(pid_t pid, int fd) : m_pid(pid), m_fd(fd)
{
    m_reader = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_reader.get(), &QSocketNotifier::activated, this, &ServerChild::readChannel);
    m_writer = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Write);
    // A socket with room is writable nearly all the time, so this notifier is on only while
    // flush() has bytes it could not send.
    m_writer->setEnabled(false);
    connect(m_writer.get(), &QSocketNotifier::activated, this, &ServerChild::flush);

    m_exitFd = openPidFd(m_pid);
    if (m_exitFd >= 0) {
        m_exitWatch = std::make_unique<QSocketNotifier>(m_exitFd, QSocketNotifier::Read);
        connect(m_exitWatch.get(), &QSocketNotifier::activated, this, &ServerChild::checkExit);
    } else {
        // Kernels without pidfds: look now and then.
        m_exitPoll = std::make_unique<QTimer>();
        connect(m_exitPoll.get(), &QTimer::timeout, this, &ServerChild::checkExit);
        m_exitPoll->start(100);
    }
}

ServerChild::~ServerChild()
{
    // The notifiers go before the descriptors they watch are closed.
    m_reader.reset();
    m_writer.reset();
    m_exitWatch.reset();
    m_exitPoll.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    // Once reaped, the pid may belong to another process, so it is signalled only before that.
    // Waiting after the kill leaves no zombie.
    if (!m_reaped) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (m_exitFd >= 0)
        ::close(m_exitFd);
}

void ServerChild::request(QJsonObject message, Callback done)
{
    if (m_closed) {
        failLater(std::move(done), stopped());
        return;
    }
    const qint64 id = m_next++;
    message.insert(QStringLiteral("id"), id);
    QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    bytes.append('\n');
    // Filed before flush() runs, so that a failed write finds the callback.
    m_waiting.insert(id, std::move(done));
    m_outgoing.push_back(Outgoing{id, std::move(bytes)});
    // An enabled writer means the socket was full; this line then waits its turn behind the
    // earlier ones.
    if (!m_writer->isEnabled())
        flush();
}

void ServerChild::flush()
{
    // A line may need several sends: if 60 of 100 bytes go out, sent becomes 60 and the next send
    // starts there with 40 left. No callback runs inside this loop, since failures go through
    // failLater(), so the queue cannot change under it.
    while (!m_outgoing.empty()) {
        Outgoing& line = m_outgoing.front();
        const ssize_t n = ::send(m_fd, line.bytes.constData() + line.sent, size_t(line.bytes.size() - line.sent),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                m_writer->setEnabled(true);
                return;
            }
            // The server takes no more: every line not yet written whole fails
            // unless its reply already came. The channel stays open; the
            // reader decides when it has ended.
            while (!m_outgoing.empty()) {
                if (Callback done = take(m_outgoing.front().id))
                    failLater(std::move(done), stopped());
                m_outgoing.pop_front();
            }
            break;
        }
        line.sent += n;
        if (line.sent == line.bytes.size())
            m_outgoing.pop_front();
    }
    m_writer->setEnabled(false);
}

void ServerChild::readChannel()
{
    char buffer[readBufferBytes];
    const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    // Zero is end of file; any other error ends the channel too.
    if (n <= 0) {
        closeChannel();
        return;
    }
    // Bytes already pending hold no line feed; only the new ones are searched.
    const qsizetype searchFrom = m_pending.size();
    m_pending.append(buffer, n);
    QPointer<ServerChild> self(this);
    qsizetype start = 0;
    for (;;) {
        // With "ab" pending and "c\nde" just read, the search starts at 2 and finds the line feed
        // at 3; "abc" is handled and "de" stays for the next read.
        const qsizetype end = m_pending.indexOf('\n', std::max(start, searchFrom));
        if (end < 0)
            break;
        const QByteArray line = m_pending.mid(start, end - start);
        start = end + 1;
        handleLine(line);
        // The callback may have destroyed this object or, through a nested event loop, closed the
        // channel and emptied m_pending; start is then meaningless.
        if (!self || m_closed)
            return;
    }
    m_pending.remove(0, start);
    // Measured after the finished lines are removed, so only an unfinished one counts.
    if (m_pending.size() > maxPendingBytes)
        closeChannel();
}

void ServerChild::handleLine(const QByteArray& line)
{
    const auto parsed = json::parse(line);
    if (!parsed || !parsed->isObject())
        return;
    const QJsonObject reply = parsed->toObject();
    const auto id = json::read<qint64>(reply.value(QStringLiteral("id")));
    if (!id)
        return;
    // An unknown id, or a second reply to the same one, finds no callback and is ignored.
    Callback done = take(*id);
    if (!done)
        return;
    const QJsonValue ok = reply.value(QStringLiteral("ok"));
    // Only a JSON true is success; a 1 or a missing "ok" counts as a refusal.
    if (ok.isBool() && ok.toBool()) {
        QJsonValue result = reply.value(QStringLiteral("result"));
        done(result.isUndefined() ? QJsonValue(QJsonValue::Null) : result);
        return;
    }
    const QJsonValue error = reply.value(QStringLiteral("error"));
    done(BrokerFailure{error.isString() ? error.toString() : QStringLiteral("Ostrel refused that.")});
}

void ServerChild::closeChannel()
{
    if (m_closed)
        return;
    // Set before any callback runs, so a request() made from one fails later instead of joining
    // m_waiting.
    m_closed = true;
    // This may run inside the reader's own signal: the notifiers are switched
    // off now and deleted later, before the descriptor is closed under them.
    for (auto* notifier : {&m_reader, &m_writer}) {
        (*notifier)->setEnabled(false);
        notifier->release()->deleteLater();
    }
    ::close(m_fd);
    m_fd = -1;
    m_outgoing.clear();
    m_pending.clear();

    // QHash keeps no order; ids only rise, so sorting fails the requests in the order they were
    // made.
    QList<qint64> ids = m_waiting.keys();
    std::sort(ids.begin(), ids.end());
    QPointer<ServerChild> self(this);
    for (qint64 id : ids) {
        if (Callback done = take(id))
            done(stopped());
        if (!self)
            return;
    }
}

void ServerChild::checkExit()
{
    int status = 0;
    const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
    if (r == 0 || (r < 0 && errno == EINTR))
        return;
    // Set before the signal, so that a destructor run afterwards neither kills nor waits.
    m_reaped = true;
    // A pidfd stays readable after the exit and would keep firing.
    if (m_exitWatch)
        m_exitWatch->setEnabled(false);
    if (m_exitPoll)
        m_exitPoll->stop();
    // Someone else reaped it (r < 0): the status is lost, but it has gone.
    emit exited(r == m_pid ? statusOf(status) : 1);
}

void ServerChild::failLater(Callback done, BrokerFailure failure)
{
    QTimer::singleShot(0, this, [done = std::move(done), failure = std::move(failure)] { done(failure); });
}

// An id that is not waiting yields an empty callback, which callers test for.
ServerChild::Callback ServerChild::take(qint64 id)
{
    return m_waiting.take(id);
}

} // namespace ostrel
