/*
 * Serves scripted HTTP replies over real loopback sockets. The bytes of each connection gather in
 * a buffer until they hold one whole request; that request is recorded, matched against the
 * routes, and answered at once or from a timer. Event-stream sockets are remembered after their
 * head is written, and the push, close and drop calls work on that list. Everything runs on the
 * event loop of the test's thread, so a test has to let the loop turn before anything is accepted
 * or read.
 */
#include "support/FakeServer.h"

#include <memory>

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace ostrel::test {

namespace {

constexpr QByteArrayView kBarrierPath = "/__barrier";

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    default: return "Status";
    }
}

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Parses one whole request from the front of `buffer`; none while incomplete.
// Understands Content-Length and chunked bodies.
std::optional<RecordedRequest> takeRequest(QByteArray& buffer)
{
    // A blank line ends the head. The buffer is left untouched until a whole request is there, so
    // the caller can append more bytes and simply parse again from the start.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    RecordedRequest request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Lines without a colon, or with nothing before it, are skipped.
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }

    qsizetype at = headEnd + 4;
    if (request.header("Transfer-Encoding").toLower() == "chunked") {
        QByteArray body;
        for (;;) {
            const qsizetype lineEnd = buffer.indexOf("\r\n", at);
            if (lineEnd < 0)
                return std::nullopt;
            bool ok = false;
            // The size is hexadecimal and anything after ';' is an extension to ignore: "1a;x"
            // gives 26.
            const qsizetype size = buffer.mid(at, lineEnd - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok)
                return std::nullopt;
            // The size line's own CRLF, the data and the CRLF after it must all be here before the
            // chunk is taken.
            if (buffer.size() < lineEnd + 2 + size + 2)
                return std::nullopt;
            // The last chunk has no data, so its size line's CRLF and the closing blank line make
            // up the 4 bytes to step over.
            if (size == 0) {
                at = lineEnd + 4;
                break;
            }
            body += buffer.mid(lineEnd + 2, size);
            at = lineEnd + 2 + size + 2;
        }
        request.body = body;
    } else {
        // Without a Content-Length the header is empty and converts to 0, so a GET is complete as
        // soon as its head is.
        const qsizetype length = request.header("Content-Length").toLongLong();
        if (buffer.size() < at + length)
            return std::nullopt;
        request.body = buffer.mid(at, length);
        at += length;
    }
    buffer.remove(0, at);
    return request;
}

} // namespace

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (sameName(h.first, name))
            return true;
    }
    return false;
}

QByteArray RecordedRequest::path() const
{
    const qsizetype q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

FakeReply FakeReply::json(int status, QByteArray body)
{
    FakeReply r;
    r.status = status;
    r.body = std::move(body);
    r.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    return r;
}

FakeReply FakeReply::empty(int status)
{
    FakeReply r;
    r.status = status;
    return r;
}

FakeReply FakeReply::redirect(int status, QByteArray location)
{
    FakeReply r;
    r.status = status;
    r.headers.append({QByteArray("Location"), std::move(location)});
    return r;
}

FakeReply FakeReply::eventStream()
{
    FakeReply r;
    r.kind = Kind::stream;
    return r;
}

FakeReply FakeReply::drop()
{
    FakeReply r;
    r.kind = Kind::drop;
    return r;
}

FakeReply FakeReply::raw(QByteArray bytes)
{
    FakeReply r;
    r.kind = Kind::raw;
    r.body = std::move(bytes);
    return r;
}

FakeReply FakeReply::hang()
{
    FakeReply r;
    r.kind = Kind::hang;
    return r;
}

FakeReply FakeReply::withHeader(QByteArray name, QByteArray value) const
{
    FakeReply r = *this;
    r.headers.append({std::move(name), std::move(value)});
    return r;
}

FakeReply FakeReply::withDelay(std::chrono::milliseconds delay) const
{
    FakeReply r = *this;
    r.delay = delay;
    return r;
}

FakeReply FakeReply::withChunkedBody() const
{
    FakeReply r = *this;
    r.chunked = true;
    return r;
}

FakeServer::FakeServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    // Port 0 lets the system choose a free port, so servers in parallel tests don't collide.
    // Without a listener no test could go on, hence the abort.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("FakeServer could not listen on 127.0.0.1: %s", qPrintable(m_server->errorString()));
    connect(m_server, &QTcpServer::newConnection, this, &FakeServer::accept);
}

FakeServer::~FakeServer()
{
    // The sockets go with the listener; take it down while the bookkeeping
    // their signals touch is still here.
    delete m_server;
}

quint16 FakeServer::port() const
{
    return m_server->serverPort();
}

QUrl FakeServer::url() const
{
    return QUrl(address());
}

QString FakeServer::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

// Finds the route for this exact method and target, or adds an empty one. The reference points
// into m_routes, so use it before another route is added.
FakeServer::Route& FakeServer::routeFor(const QByteArray& method, const QByteArray& target)
{
    for (Route& r : m_routes) {
        if (r.method == method && r.target == target)
            return r;
    }
    m_routes.append(Route{method, target, std::nullopt, {}, {}});
    return m_routes.last();
}

void FakeServer::route(const QByteArray& method, const QByteArray& target, FakeReply reply)
{
    Route& r = routeFor(method, target);
    // A function would win over a standing reply in replyFor, so the old one is cleared for the
    // latest call to count. Replies already queued stay.
    r.answer = nullptr;
    r.standing = std::move(reply);
}

void FakeServer::route(const QByteArray& method, const QByteArray& target, Answer answer)
{
    Route& r = routeFor(method, target);
    r.standing.reset();
    r.answer = std::move(answer);
}

void FakeServer::queue(const QByteArray& method, const QByteArray& target, FakeReply reply)
{
    // Queueing alone creates a route with no standing reply. Once its queue is used up, requests
    // fall through to broader routes and in the end to the 404.
    routeFor(method, target).queued.append(std::move(reply));
}

int FakeServer::openStreams() const
{
    int n = 0;
    for (const auto& s : m_streams) {
        if (s && s->state() == QAbstractSocket::ConnectedState)
            ++n;
    }
    return n;
}

void FakeServer::accept()
{
    // One newConnection signal may stand for several waiting connections, so take them all.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // Barrier connections are counted here too, although requests() leaves them out.
        ++m_connections;
        // Without it, small writes wait for delayed acknowledgements (~40 ms each).
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
        // Bytes may have come in before readyRead was connected, and no new signal would announce
        // them.
        readFrom(socket);
    }
}

void FakeServer::readFrom(QTcpSocket* socket)
{
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end())
        return; // already answered; anything further is ignored
    it.value() += socket->readAll();
    std::optional<RecordedRequest> request = takeRequest(it.value());
    if (!request)
        return;
    // With its buffer gone the socket is marked as answered, which limits each connection to one
    // request.
    m_buffers.erase(it);
    if (request->path() == kBarrierPath) {
        ++m_barriers;
        answer(socket, FakeReply::empty(204));
        return;
    }
    // Recorded before the reply is made, so an answer function that looks at requests() already
    // finds this one.
    m_requests.append(*request);
    // The reply is picked on arrival, not when its delay ends, so queued replies are used in the
    // order requests came in.
    const FakeReply reply = replyFor(*request);
    emit requestReceived();
    // The socket is the timer's context: if the client disconnects first, the socket is deleted
    // and the late answer never runs.
    if (reply.delay.count() > 0)
        QTimer::singleShot(reply.delay, socket, [this, socket, reply] { answer(socket, reply); });
    else
        answer(socket, reply);
}

bool FakeServer::barrier()
{
    // Requests already handed to a network manager go out on its next turns.
    QCoreApplication::processEvents();
    const int before = m_barriers;
    QNetworkAccessManager manager;
    QUrl target = url();
    target.setPath(QString::fromLatin1(kBarrierPath));
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(target)));
    // Waits only for the barrier's arrival, which readFrom counts, not for its reply. Gives up
    // after 10 seconds.
    return QTest::qWaitFor([&] { return m_barriers > before; }, 10000);
}

FakeReply FakeServer::replyFor(const RecordedRequest& request)
{
    // Queued replies go first, then the function, then the standing reply. None means the route
    // has nothing to say and the search goes on.
    auto pick = [&request](Route& r) -> std::optional<FakeReply> {
        if (!r.queued.isEmpty())
            return r.queued.takeFirst();
        if (r.answer)
            return r.answer(request);
        return r.standing;
    };
    // The exact target is tried first, so "/api/usage?open=1" beats a plain "/api/usage" route,
    // which the second pass reaches by dropping the query.
    for (Route& r : m_routes) {
        if (r.method == request.method && r.target == request.target) {
            if (auto reply = pick(r))
                return *reply;
        }
    }
    for (Route& r : m_routes) {
        if (r.method == request.method && !r.target.contains('?') && r.target == request.path()) {
            if (auto reply = pick(r))
                return *reply;
        }
    }
    Route* under = nullptr;
    for (Route& r : m_routes) {
        if (r.method == request.method && r.target.endsWith("/*")
            && request.path().size() > r.target.size() - 1
            && request.path().startsWith(r.target.chopped(1))
            && (!under || r.target.size() > under->target.size()))
            under = &r;
    }
    if (under) {
        if (auto reply = pick(*under))
            return *reply;
    }
    return FakeReply::json(404, "{\"error\":\"No route for " + request.method + " " + request.target + "\"}");
}

void FakeServer::writeChunk(QTcpSocket* socket, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return; // an empty chunk would end the body
    // The length is written in hexadecimal: 26 bytes are announced as "1a".
    socket->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
}

void FakeServer::answer(QTcpSocket* socket, const FakeReply& reply)
{
    switch (reply.kind) {
    case FakeReply::Kind::hang:
        return;
    case FakeReply::Kind::drop:
        socket->abort();
        return;
    case FakeReply::Kind::raw:
        socket->write(reply.body);
        // Closes only after the pending bytes are written, unlike abort(), which throws them away.
        socket->disconnectFromHost();
        return;
    // A stream always starts with status 200; the reply's own status and body are not used, only
    // its extra headers.
    case FakeReply::Kind::stream: {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
                          "Transfer-Encoding: chunked\r\nConnection: close\r\n";
        for (const auto& [name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        socket->write(head + "\r\n");
        m_streams.append(socket);
        if (m_keepAlive) {
            // The timer belongs to the socket and is deleted with it.
            auto* keepAlive = new QTimer(socket);
            keepAlive->setInterval(*m_keepAlive);
            connect(keepAlive, &QTimer::timeout, this, [this, socket] {
                // Not after closeStreams(): its last chunk ended the body.
                if (m_streams.contains(socket) && socket->state() == QAbstractSocket::ConnectedState)
                    writeChunk(socket, QByteArray(kKeepAliveFrame));
            });
            keepAlive->start();
        }
        // Emitted once the socket is in the list, so a handler can push events straight away.
        emit streamOpened();
        return;
    }
    case FakeReply::Kind::respond:
        break;
    }

    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    if (reply.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (reply.chunked) {
        // Two chunks, so a reader that stops at the first is caught.
        const qsizetype half = reply.body.size() / 2;
        // A 5-byte body goes out as 2 and 3 bytes. A 1-byte body has an empty first half, which
        // writeChunk skips, so the body isn't ended early.
        socket->write(head);
        writeChunk(socket, reply.body.left(half));
        writeChunk(socket, reply.body.mid(half));
        socket->write("0\r\n\r\n");
    } else {
        socket->write(head + reply.body);
    }
    socket->disconnectFromHost();
}

void FakeServer::pushEvent(const QByteArray& name, const QByteArray& data, std::optional<qint64> id)
{
    QByteArray frame;
    if (!name.isEmpty())
        frame += "event: " + name + "\n";
    if (id)
        frame += "id: " + QByteArray::number(*id) + "\n";
    // A frame's data can't contain a line break, so "a\nb" becomes two data lines, which the
    // reader joins again. Empty data still gives one empty data line.
    for (const QByteArray& line : data.split('\n'))
        frame += "data: " + line + "\n";
    frame += "\n";
    pushRaw(frame);
}

// Each call is sent as one chunk to every stream still connected. The bytes go out unchanged, so
// partial or malformed frames can be tested.
void FakeServer::pushRaw(const QByteArray& bytes)
{
    for (const auto& s : m_streams) {
        if (s && s->state() == QAbstractSocket::ConnectedState)
            writeChunk(s, bytes);
    }
}

void FakeServer::closeStreams()
{
    for (const auto& s : std::as_const(m_streams)) {
        if (s && s->state() == QAbstractSocket::ConnectedState) {
            // The zero-length chunk ends the body properly, so the client sees a finished response
            // rather than a broken one.
            s->write("0\r\n\r\n");
            s->disconnectFromHost();
        }
    }
    m_streams.clear();
}

void FakeServer::dropStreams()
{
    for (const auto& s : std::as_const(m_streams)) {
        if (s)
            s->abort();
    }
    m_streams.clear();
}

} // namespace ostrel::test
