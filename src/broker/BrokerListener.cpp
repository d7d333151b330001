/*
 * Listens on a Unix socket, checks who connects, and carries one request and one reply per
 * accepted connection without blocking the event loop. listen() prepares the folder and the socket
 * and arms a notifier; acceptPending() then drains the queue and gives each accepted descriptor to
 * a BrokerConnection. That object collects bytes until a frame is complete, passes the body to the
 * broker, and writes the framed answer, which may come much later.
 */
#include "broker/BrokerListener.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "broker/Broker.h"
#include "common/BrokerFraming.h"

namespace ostrel {

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// One connection: read one frame, hand it to the broker, write the reply,
// close. Deletes itself when done or when the peer goes away.
class BrokerConnection : public QObject {
public:
    BrokerConnection(int fd, Caller caller, Broker& broker, QObject* parent)
        : QObject(parent), m_fd(fd), m_caller(caller), m_broker(broker)
    {
        m_reader = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        connect(m_reader.get(), &QSocketNotifier::activated, this, &BrokerConnection::readRequest);
        m_writer = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Write);
        // A connected socket is nearly always writable, so this notifier would fire without pause;
        // it is enabled only when a send would block.
        m_writer->setEnabled(false);
        connect(m_writer.get(), &QSocketNotifier::activated, this, &BrokerConnection::writeReply);
    }

    ~BrokerConnection() override
    {
        // The notifiers go before the descriptor is closed, so that neither watches a closed or
        // reused number.
        m_reader.reset();
        m_writer.reset();
        ::close(m_fd);
    }

private:
    void readRequest()
    {
        char buffer[16384];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0)
            return finish();
        // Bytes after the one request are ignored.
        m_frame.feed(QByteArrayView(buffer, n));
        switch (m_frame.status()) {
        case BrokerFrameReader::Status::incomplete:
            return;
        case BrokerFrameReader::Status::tooLarge:
            m_reader->setEnabled(false);
            return sendReply(Broker::failureReply(BrokerFailure{QStringLiteral("Ostrel could not read that request.")}));
        case BrokerFrameReader::Status::complete:
            m_reader->setEnabled(false);
            // The answer may arrive after the listener has deleted its connections; the guarded
            // pointer is then null and the reply is dropped.
            m_broker.handle(m_frame.body(), m_caller, [self = QPointer<BrokerConnection>(this)](QByteArray reply) {
                if (self)
                    self->sendReply(reply);
            });
            return;
        }
    }

    void sendReply(const QByteArray& reply)
    {
        m_out = brokerFrame(reply);
        writeReply();
    }

    // Sends as much as the socket takes and resumes from m_sent once it is writable again. If 4
    // bytes of a 10-byte frame go out and the next send would block, m_sent stays 4 and the
    // notifier's later call sends the other 6.
    void writeReply()
    {
        while (m_sent < m_out.size()) {
            // MSG_NOSIGNAL turns a vanished peer into an EPIPE error, which ends this connection,
            // instead of a SIGPIPE that could end the broker.
            const ssize_t n = ::send(m_fd, m_out.constData() + m_sent, size_t(m_out.size() - m_sent),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                m_writer->setEnabled(true);
                return;
            }
            if (n < 0)
                break;
            m_sent += n;
        }
        finish();
    }

    void finish()
    {
        m_reader->setEnabled(false);
        m_writer->setEnabled(false);
        // Deletion is deferred because this can run inside a notifier's own signal, and the
        // destructor deletes that notifier.
        deleteLater();
    }

    int m_fd;
    Caller m_caller;
    Broker& m_broker;
    BrokerFrameReader m_frame;
    QByteArray m_out;
    qsizetype m_sent = 0;
    std::unique_ptr<QSocketNotifier> m_reader;
    std::unique_ptr<QSocketNotifier> m_writer;
};

} // namespace

BrokerListener::BrokerListener(QString appPath, QObject* parent) : QObject(parent), m_appPath(std::move(appPath)) {}

BrokerListener::~BrokerListener()
{
    m_notifier.reset();
    if (m_fd < 0)
        return;
    ::close(m_fd);
    struct stat st;
    const QByteArray path = QFile::encodeName(m_path);
    // A broker started later may have put its own socket at this path; the device and inode
    // recorded by listen() tell the two apart.
    if (::lstat(path.constData(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode)
        ::unlink(path.constData());
}

Result<QString, BrokerFailure> BrokerListener::socketPath(const Environment& environment)
{
    const QString runtime = QFile::decodeName(environment.value("XDG_RUNTIME_DIR"));
    if (!runtime.startsWith(u'/'))
        return BrokerFailure{QStringLiteral("Cannot find the user’s runtime folder (XDG_RUNTIME_DIR).")};
    return runtime + QStringLiteral("/ostrel/broker.sock");
}

std::optional<BrokerFailure> BrokerListener::listen(const QString& path)
{
    auto failure = [&path](const QString& reason) {
        return BrokerFailure{QStringLiteral("Cannot listen at ") + path + QStringLiteral(": ") + reason};
    };
    const QByteArray file = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());

    // The folder is what keeps other users out: it must be ours and closed.
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return failure(systemText(errno));
    struct stat st;
    // lstat() does not follow links, so a symbolic link in the folder's place fails the directory
    // test below.
    if (::lstat(folder.constData(), &st) != 0)
        return failure(systemText(errno));
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return failure(QStringLiteral("its folder is not the user’s own."));
    if ((st.st_mode & 07777) != 0700 && ::chmod(folder.constData(), 0700) != 0)
        return failure(systemText(errno));

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that fills the buffer is refused too, which keeps a terminating zero: on Linux
    // sun_path has 108 bytes, so 107 is the longest path.
    if (size_t(file.size()) >= sizeof address.sun_path)
        return failure(systemText(ENAMETOOLONG));
    std::memcpy(address.sun_path, file.constData(), size_t(file.size()));

    // A socket left by an earlier run is in the way of bind().
    if (::lstat(file.constData(), &st) == 0 && S_ISSOCK(st.st_mode))
        ::unlink(file.constData());

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return failure(systemText(errno));
    // The mode is set before listen() because no peer can connect until then. The last lstat()
    // records the file's identity for the destructor.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::chmod(file.constData(), 0600) != 0 || ::listen(fd, SOMAXCONN) != 0
        || ::lstat(file.constData(), &st) != 0) {
        // Saved first, since close() may change errno.
        const int error = errno;
        ::close(fd);
        return failure(systemText(error));
    }
    m_fd = fd;
    m_path = path;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &BrokerListener::acceptPending);
    return std::nullopt;
}

std::optional<Caller> BrokerListener::acceptedCaller(int fd) const
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid <= 0)
        return std::nullopt;
    if (peer.uid != ::geteuid())
        return std::nullopt;

    // The /proc link read below names a resolved path, so symbolic links in m_appPath must be
    // resolved before the two are compared. An app that is not installed fails here and the caller
    // is refused.
    char expected[PATH_MAX];
    if (!::realpath(QFile::encodeName(m_appPath).constData(), expected))
        return std::nullopt;
    char executable[PATH_MAX];
    const QByteArray link = "/proc/" + QByteArray::number(peer.pid) + "/exe";
    const ssize_t length = ::readlink(link.constData(), executable, sizeof executable);
    // readlink() cuts silently and adds no terminator, so a full buffer may hold a truncated path
    // and is refused.
    if (length <= 0 || size_t(length) >= sizeof executable)
        return std::nullopt;
    if (QByteArrayView(executable, length) != QByteArrayView(expected))
        return std::nullopt;
    return Caller{peer.pid, peer.uid};
}

void BrokerListener::acceptPending()
{
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        const std::optional<Caller> caller = m_broker ? acceptedCaller(fd) : std::nullopt;
        if (!caller) {
            ::close(fd);
            continue;
        }
        new BrokerConnection(fd, *caller, *m_broker, this);
    }
}

} // namespace ostrel
