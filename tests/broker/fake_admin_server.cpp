// A stand-in for the Ostrel server in the broker's tests. It logs its start
// (arguments and environment) and every admin request to the file named by
// FAKE_SERVER_LOG, one JSON object per line, and answers on the descriptor
// named by OSTREL_ADMIN_FD.
//
// Arguments (anywhere): --exit N (exit at once), --raise N (end by signal N),
// --term-exit N (log SIGTERM and exit N).
//
// A relayed request may carry "fake" directives, and so may the action of a
// "prepare" (they then also steer its "commit" and "abandon"):
//   raw: [lines]        written before the reply
//   noReply             no answer
//   okFalse, error      a refusal, with or without "error"
//   noResult            "ok" true without "result"
//   split               the reply in two writes
//   duplicate           the reply twice
//   hold: name          keep the reply until a request with release: name,
//                       then send both in one write
//   closeAdmin          close the admin descriptor and keep running
//   flood: N, thenReply N bytes without a line feed, then (maybe) the reply
//   prepareError, prepareResult, commitError, commitResult, holdCommit
//   (released by release: "commit"), abandonFails

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t terminated = 0;
int termExit = -1;
// The signal mask while waiting. With --term-exit, SIGTERM is blocked
// everywhere else and let through only inside ppoll() and sigsuspend(), so a
// SIGTERM that comes just before a wait still ends it instead of being noted
// by the handler and then slept through.
sigset_t waitMask;
int adminFd = -1;
QHash<QString, QByteArray> held;
QHash<QString, QJsonObject> prepared;

void onTerm(int)
{
    terminated = 1;
}

void writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

void log(const QJsonObject& event)
{
    const char* path = std::getenv("FAKE_SERVER_LOG");
    if (!path)
        return;
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    writeAll(fd, QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n');
    ::close(fd);
}

void checkTerm()
{
    if (!terminated)
        return;
    log({{"event", "term"}});
    ::_exit(termExit);
}

[[noreturn]] void idle()
{
    for (;;) {
        ::sigsuspend(&waitMask);
        checkTerm();
    }
}

QJsonValue envValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? QJsonValue(QString::fromLocal8Bit(value)) : QJsonValue(QJsonValue::Null);
}

QByteArray line(const QJsonObject& reply)
{
    return QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n';
}

QJsonObject success(qint64 id, const QJsonValue& result)
{
    return {{"id", id}, {"ok", true}, {"result", result}};
}

QJsonObject refusal(qint64 id, const QJsonValue& error)
{
    QJsonObject reply{{"id", id}, {"ok", false}};
    if (!error.isUndefined())
        reply.insert("error", error);
    return reply;
}

// Waits until the broker has read everything written so far, so that what is
// written next reaches it as a read of its own. The admin descriptor is a
// local stream socket: its send queue empties as the other end reads.
void waitUntilTaken(int fd)
{
    for (int tries = 0; tries < 10'000; ++tries) {
        int unread = 0;
        if (::ioctl(fd, SIOCOUTQ, &unread) != 0 || unread == 0)
            return;
        ::usleep(1'000);
    }
}

void send(const QByteArray& bytes, const QJsonObject& fake)
{
    if (fake.value("split").toBool() && bytes.size() > 1) {
        const qsizetype half = bytes.size() / 2;
        writeAll(adminFd, bytes.left(half));
        waitUntilTaken(adminFd);
        writeAll(adminFd, bytes.mid(half));
    } else {
        writeAll(adminFd, bytes);
    }
    if (fake.value("duplicate").toBool())
        writeAll(adminFd, bytes);
}

void handle(const QJsonObject& request)
{
    log({{"event", "request"}, {"request", request}});
    const qint64 id = request.value("id").toInteger();
    const QString op = request.value("op").toString();
    QJsonObject fake = request.value("fake").toObject();
    QJsonObject reply;

    if (op == "hello") {
        reply = success(id, QJsonObject{{"instanceId", "fake-instance"}, {"version", "1.0.0"}});
    } else if (op == "prepare") {
        fake = request.value("action").toObject().value("fake").toObject();
        if (fake.contains("prepareError")) {
            reply = refusal(id, fake.value("prepareError"));
        } else {
            const QString auth = "auth-" + QString::number(id);
            const QJsonValue result = fake.contains("prepareResult")
                ? fake.value("prepareResult")
                : QJsonValue(QJsonObject{{"id", auth},
                                         {"digest", "digest-" + QString::number(id)},
                                         {"boot", "boot-1"},
                                         {"summary", "Approve the device “Test”?"}});
            prepared.insert(result.toObject().value("id").toString(), fake);
            reply = success(id, result);
        }
        fake = {};
    } else if (op == "commit") {
        const QJsonObject steer = prepared.value(request.value("authorization").toString());
        if (steer.contains("commitError"))
            reply = refusal(id, steer.value("commitError"));
        else
            reply = success(id, steer.contains("commitResult")
                                    ? steer.value("commitResult")
                                    : QJsonValue(QJsonObject{{"committed", request.value("authorization")}}));
        if (steer.value("holdCommit").toBool()) {
            held.insert("commit", line(reply));
            return;
        }
    } else if (op == "abandon") {
        const QJsonObject steer = prepared.value(request.value("authorization").toString());
        reply = steer.value("abandonFails").toBool() ? refusal(id, QJsonValue("Nothing to abandon."))
                                                     : QJsonObject{{"id", id}, {"ok", true}};
    } else if (fake.value("closeAdmin").toBool()) {
        ::close(adminFd);
        idle();
    } else if (fake.value("noReply").toBool()) {
        return;
    } else if (fake.value("okFalse").toBool()) {
        reply = refusal(id, fake.value("error"));
    } else if (fake.value("noResult").toBool()) {
        reply = {{"id", id}, {"ok", true}};
    } else {
        reply = success(id, QJsonObject{{"echo", request}});
    }

    for (const QJsonValue raw : fake.value("raw").toArray())
        writeAll(adminFd, raw.toString().toUtf8() + '\n');
    if (fake.contains("flood")) {
        writeAll(adminFd, QByteArray(fake.value("flood").toInteger(), 'x'));
        if (!fake.value("thenReply").toBool())
            return;
        waitUntilTaken(adminFd);
        writeAll(adminFd, "\n");
    }
    if (fake.contains("hold")) {
        held.insert(fake.value("hold").toString(), line(reply));
        return;
    }
    QByteArray bytes = line(reply);
    if (fake.contains("release"))
        bytes += held.take(fake.value("release").toString());
    send(bytes, fake);
}

} // namespace

int main(int argc, char** argv)
{
    ::sigprocmask(SIG_BLOCK, nullptr, &waitMask);
    QJsonArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // The handler is in place before "start" is logged: a test signals as
    // soon as it reads that line.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--term-exit") == 0) {
            termExit = std::atoi(argv[i + 1]);
            struct sigaction action{};
            action.sa_handler = onTerm;
            ::sigaction(SIGTERM, &action, nullptr);
            sigset_t term;
            sigemptyset(&term);
            sigaddset(&term, SIGTERM);
            ::sigprocmask(SIG_BLOCK, &term, nullptr);
        }
    }
    log({{"event", "start"},
         {"pid", qint64(::getpid())},
         {"args", arguments},
         {"env",
          QJsonObject{{"OSTREL_ADMIN_FD", envValue("OSTREL_ADMIN_FD")},
                      {"OSTREL_PATH_ADOPTED", envValue("OSTREL_PATH_ADOPTED")},
                      {"PATH", envValue("PATH")}}}});

    for (int i = 1; i + 1 < argc; ++i) {
        const int value = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--exit") == 0)
            return value;
        if (std::strcmp(argv[i], "--raise") == 0) {
            ::signal(value, SIG_DFL);
            ::raise(value);
        }
    }

    const char* fdText = std::getenv("OSTREL_ADMIN_FD");
    adminFd = fdText ? std::atoi(fdText) : -1;
    QByteArray pending;
    char buffer[65536];
    for (;;) {
        pollfd admin{adminFd, POLLIN, 0};
        const int ready = ::ppoll(&admin, 1, nullptr, &waitMask);
        checkTerm();
        if (ready < 0 && errno == EINTR)
            continue;
        const ssize_t n = ::read(adminFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            idle();
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QJsonObject request = QJsonDocument::fromJson(pending.left(end)).object();
            pending.remove(0, end + 1);
            handle(request);
        }
    }
}
