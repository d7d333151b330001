#pragma once
// The server as the broker's child, with its private admin channel: one end
// of a socket pair, which the server finds as its descriptor 3 (named by
// OSTREL_ADMIN_FD). Requests go out one JSON object per line with an "id" of
// ours; the server answers each with one line carrying that id, in any order.
//
// Owned by main (or a test); lives on the thread that made it, whose event
// loop reads the channel and watches the server's exit. Nothing here blocks:
// lines are queued whole and written as the socket takes them, so two
// requests never interleave and a server that stops reading holds up nobody.
// Every callback is called exactly once and never before request() returns,
// unless the ServerChild is destroyed first, which drops them.

#include <deque>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>

#include <sys/types.h>

#include "broker/BrokerFailure.h"
#include "broker/Spawn.h"
#include "common/Result.h"

class QSocketNotifier;
class QTimer;

namespace ostrel {

class ServerChild : public QObject {
    Q_OBJECT
public:
    using Outcome = Result<QJsonValue, BrokerFailure>;
    using Callback = std::function<void(Outcome)>;

    // Lines longer than this without a line feed end the channel.
    static constexpr qsizetype maxPendingBytes = 4 * 1024 * 1024;

    // Starts `executable` (a path, not looked up in PATH) with `arguments` and
    // `environment`, plus OSTREL_ADMIN_FD=3. Standard input, output and error
    // are the broker's own.
    static Result<std::unique_ptr<ServerChild>, BrokerFailure>
    start(const QByteArray& executable, const QByteArrayList& arguments, Environment environment);

    // Kills the server if it is still running.
    ~ServerChild() override;

    pid_t pid() const { return m_pid; }

    // Sends one request; `done` gets the reply's "result" (null when it has
    // none) or its failure. No time-out: a request waits for its answer or
    // for the channel to end.
    void request(QJsonObject message, Callback done);

signals:
    // The server has exited and been reaped. `status` is its exit code, or
    // 128 + n when signal n ended it.
    void exited(int status);

private:
    struct Outgoing {
        qint64 id;
        QByteArray bytes;
        qsizetype sent = 0;
    };

    ServerChild(pid_t pid, int fd);
    void readChannel();
    void handleLine(const QByteArray& line);
    void flush();
    void closeChannel();
    void checkExit();
    void failLater(Callback done, BrokerFailure failure);
    Callback take(qint64 id);

    pid_t m_pid;
    int m_fd;
    int m_exitFd = -1;
    bool m_reaped = false;
    bool m_closed = false;
    qint64 m_next = 1;
    QHash<qint64, Callback> m_waiting;
    std::deque<Outgoing> m_outgoing;
    QByteArray m_pending;
    std::unique_ptr<QSocketNotifier> m_reader;
    std::unique_ptr<QSocketNotifier> m_writer;
    std::unique_ptr<QSocketNotifier> m_exitWatch;
    std::unique_ptr<QTimer> m_exitPoll;
};

} // namespace ostrel
