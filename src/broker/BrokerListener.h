#pragma once
// The broker's door for the app: a Unix stream socket at
// $XDG_RUNTIME_DIR/ostrel/broker.sock (folder 0700, socket 0600). Each
// connection carries one framed request and gets one framed reply (see
// common/BrokerFraming.h). A caller is served only when it runs as this user
// and its executable is the app installed beside the broker; anyone else is
// disconnected without a word.
//
// Owned by main; main thread only. Connections are its children and go away
// once their reply is written or their peer leaves.

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include <sys/types.h>

#include "broker/BrokerFailure.h"
#include "broker/OwnerCheck.h"
#include "broker/Spawn.h"
#include "common/Result.h"

class QSocketNotifier;

namespace ostrel {

class Broker;

class BrokerListener : public QObject {
    Q_OBJECT
public:
    // `appPath`: the one program allowed to call, looked at afresh for each
    // connection (it may be installed or replaced while the broker runs).
    explicit BrokerListener(QString appPath, QObject* parent = nullptr);
    // Closes the socket and removes its file, unless another one took its place.
    ~BrokerListener() override;

    // $XDG_RUNTIME_DIR/ostrel/broker.sock.
    static Result<QString, BrokerFailure> socketPath(const Environment& environment);

    // Makes the folder and the socket and starts listening. Connections are
    // taken once the event loop runs, and served once a broker is set.
    std::optional<BrokerFailure> listen(const QString& path);
    void setBroker(Broker* broker) { m_broker = broker; }

    // The peer on a connected socket when it may call: same user, and its
    // executable is the app.
    std::optional<Caller> acceptedCaller(int fd) const;

private:
    void acceptPending();

    QString m_appPath;
    QString m_path;
    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    Broker* m_broker = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace ostrel
