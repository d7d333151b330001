/*
 * Carries one JSON request to the broker and turns its reply into a value or a failure. call() and
 * authorize() both go through send(), which stops early when no connection may be made, lets
 * exchange() do the socket work and hands the bytes to readEnvelope(). exchange() reports every
 * transport problem as no reply, which send() words as unreachable; a reply that arrives but makes
 * no sense is worded by readEnvelope().
 */
#include "platform/linux/BrokerClient.h"

#include <climits>
#include <cstdlib>

#include <QFile>
#include <QJsonDocument>
#include <QLocalSocket>
#include <qcoro/qcorolocalsocket.h>

#include <sys/socket.h>
#include <unistd.h>

#include "common/BrokerFraming.h"

namespace ostrel {

namespace {

// Replies carry lists of devices and the like; far below this.
constexpr qsizetype maxReplyBytes = 16 * 1024 * 1024;

BrokerCallFailure unreachable()
{
    return BrokerCallFailure{BrokerClient::unreachableText, true, false};
}

BrokerCallFailure undecodable(const QString& why)
{
    return BrokerCallFailure{QStringLiteral("The broker’s reply could not be read: ") + why, false, false};
}

} // namespace

BrokerClient::BrokerClient(Options options) : m_options(std::move(options)) {}

BrokerClient::Options BrokerClient::liveOptions(bool normalLaunch, const QString& appFolder)
{
    Options options;
    options.normalLaunch = normalLaunch;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // An unset or relative XDG_RUNTIME_DIR leaves socketPath empty, which send() treats as
    // unreachable.
    if (runtime.startsWith('/'))
        options.socketPath = QFile::decodeName(runtime) + QStringLiteral("/ostrel/broker.sock");
    options.brokerPath = appFolder + QStringLiteral("/ostrel-broker");
    return options;
}

// Compares the program at the other end with the configured broker by user and by executable path.
// A step that fails counts as a mismatch.
bool BrokerClient::peerIsBroker(qintptr descriptor) const
{
    ucred peer{};
    socklen_t size = sizeof peer;
    // The kernel supplies these credentials, so they do not depend on anything the peer says.
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid <= 0)
        return false;
    if (peer.uid != ::getuid())
        return false;
    char expected[PATH_MAX];
    // The exe link in /proc names the resolved file, so brokerPath has its symbolic links resolved
    // too; otherwise a broker installed behind a link would never match.
    if (!::realpath(QFile::encodeName(m_options.brokerPath).constData(), expected))
        return false;
    char executable[PATH_MAX];
    const QByteArray link = "/proc/" + QByteArray::number(peer.pid) + "/exe";
    const ssize_t length = ::readlink(link.constData(), executable, sizeof executable);
    // readlink cuts a long path without an error, so a length that fills the buffer is refused as
    // possibly incomplete.
    if (length <= 0 || size_t(length) >= sizeof executable)
        return false;
    // readlink writes no terminating null, so this side is bounded by its length; the realpath
    // result ends at its null.
    return QByteArrayView(executable, length) == QByteArrayView(expected);
}

QCoro::Task<std::optional<QByteArray>> BrokerClient::exchange(QByteArray request)
{
    // The socket lives in this coroutine's frame, so every way out closes the connection.
    QLocalSocket socket;
    const bool connected = co_await qCoro(socket).connectToServer(m_options.socketPath);
    // The peer is checked before anything is written, so a request never reaches another program.
    if (!connected || !peerIsBroker(socket.socketDescriptor()))
        co_return std::nullopt;
    socket.write(brokerFrame(request));
    BrokerFrameReader reader(maxReplyBytes);
    while (reader.status() == BrokerFrameReader::Status::incomplete) {
        // Buffered bytes are taken before the connection state is looked at, so a reply sent just
        // before the broker hung up is still read.
        if (socket.bytesAvailable() == 0) {
            if (socket.state() != QLocalSocket::ConnectedState)
                co_return std::nullopt;
            const bool ready = co_await qCoro(socket).waitForReadyRead(-1);
            // The wait can fail because the peer closed while its last bytes came in; those still
            // go to the reader.
            if (!ready && socket.bytesAvailable() == 0)
                co_return std::nullopt;
        }
        reader.feed(socket.readAll());
    }
    if (reader.status() != BrokerFrameReader::Status::complete)
        co_return std::nullopt;
    co_return reader.body();
}

Result<QJsonValue, BrokerCallFailure> BrokerClient::readEnvelope(const QByteArray& reply)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError)
        return undecodable(error.errorString());
    if (!document.isObject())
        return undecodable(QStringLiteral("it is not a JSON object."));
    const QJsonObject envelope = document.object();
    const QJsonValue ok = envelope.value(QStringLiteral("ok"));
    if (!ok.isBool())
        return undecodable(QStringLiteral("it has no Bool “ok”."));
    const QJsonValue message = envelope.value(QStringLiteral("error"));
    // A missing or null "error" is accepted; a number or an object is not.
    if (!message.isUndefined() && !message.isNull() && !message.isString())
        return undecodable(QStringLiteral("its “error” is not text."));
    const QJsonValue result = envelope.value(QStringLiteral("result"));
    // Success needs both "ok" and a result: {"ok": true} alone goes on to the failure below, with
    // refusedText as its message.
    if (ok.toBool() && !result.isUndefined() && !result.isNull())
        return result;
    BrokerCallFailure failure;
    failure.message = message.isString() ? message.toString() : refusedText;
    // Only a JSON true counts; a missing key, 1 or "true" leaves the flag off.
    failure.canceled = envelope.value(QStringLiteral("canceled")) == QJsonValue(true);
    return failure;
}

QCoro::Task<Result<QJsonValue, BrokerCallFailure>> BrokerClient::send(QJsonObject request)
{
    if (!m_options.normalLaunch || m_options.socketPath.isEmpty())
        co_return unreachable();
    const std::optional<QByteArray> reply = co_await exchange(QJsonDocument(request).toJson(QJsonDocument::Compact));
    if (!reply)
        co_return unreachable();
    co_return readEnvelope(*reply);
}

QCoro::Task<Result<QJsonValue, QString>> BrokerClient::call(QJsonObject request)
{
    auto reply = co_await send(std::move(request));
    // Only the sentence survives here; callers that need the flags use send().
    if (!reply)
        co_return reply.error().message;
    co_return std::move(reply).value();
}

QCoro::Task<Result<BrokerDone, BrokerCallFailure>> BrokerClient::authorize(QMap<QString, QString> action)
{
    QJsonObject object;
    for (auto it = action.cbegin(); it != action.cend(); ++it)
        object.insert(it.key(), it.value());
    QJsonObject request;
    request.insert(QStringLiteral("method"), QStringLiteral("authorize"));
    request.insert(QStringLiteral("action"), object);
    auto reply = co_await send(std::move(request));
    if (!reply)
        co_return reply.error();
    // The result's content is dropped, though readEnvelope() still requires one that is not null.
    co_return BrokerDone{};
}

} // namespace ostrel
