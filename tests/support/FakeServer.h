#pragma once
// A small HTTP/1.1 server for tests, listening on 127.0.0.1 at a port the
// system picks. Every later test of the client and the store talks to it over
// real sockets.
//
//   FakeServer server;
//   server.route("GET", "/api/state", FakeReply::json(200, R"({"ok":true})"));
//   server.queue("GET", "/api/state", FakeReply::json(401, "{}"));   // first request only
//   OstrelClient client(server.url());
//   ... await a request ...
//   QCOMPARE(server.requests().size(), 2);
//   QCOMPARE(server.requests()[1].header("Authorization"), "Bearer token-2");
//
// Routing: a request is matched by method and target. A route whose target
// has a query ("/api/usage?open=1") matches only that exact target; one
// without a query matches the path with any query; one that ends in "/*"
// ("/api/secrets/*") matches every longer path under it, when no other route
// does (the longest such route first). Replies queued for a route
// are used once each, in order, before its standing reply. A route may answer
// through a function instead, which makes the reply from the request when it
// arrives (a server whose data changes while the test runs). An unrouted
// request gets a 404 with a failure record naming it.
//
// Replies: a status with headers and a body (Content-Length or chunked), an
// optional delay (a timer; nothing blocks), or a fault: drop the connection
// without answering, write raw bytes and close, or never answer. An event
// stream reply is held open: pushEvent()/pushRaw() write to every open
// stream, closeStreams() ends them properly, dropStreams() cuts them. While a
// stream is quiet it gets a comment line (": keep-alive", then a blank line)
// every kKeepAlive, as a real server's does; setKeepAlive() changes the
// interval or turns it off for the streams opened after it.
//
// Each reply says "Connection: close" and the connection is closed after it,
// so every request arrives on a connection of its own. Main thread only.

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

namespace ostrel::test {

using Headers = QList<std::pair<QByteArray, QByteArray>>;

struct RecordedRequest {
    QByteArray method;
    QByteArray target; // path and query exactly as sent
    Headers headers;
    QByteArray body;

    // The first header of that name, compared without letter case; empty when none.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    QByteArray path() const; // the target without its query
};

// The JSON body a request carried.
inline QJsonObject bodyOf(const RecordedRequest& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

struct FakeReply {
    enum class Kind {
        respond, // status, headers, body
        stream,  // event-stream headers, then held open
        drop,    // close the connection without a word
        raw,     // write `body` as it is, then close
        hang,    // read the request and never answer
    };
    Kind kind = Kind::respond;
    int status = 200;
    Headers headers;
    QByteArray body;
    bool chunked = false;
    std::chrono::milliseconds delay{0};

    static FakeReply json(int status, QByteArray body);
    static FakeReply empty(int status);
    static FakeReply redirect(int status, QByteArray location);
    static FakeReply eventStream();
    static FakeReply drop();
    static FakeReply raw(QByteArray bytes);
    static FakeReply hang();

    FakeReply withHeader(QByteArray name, QByteArray value) const;
    FakeReply withDelay(std::chrono::milliseconds delay) const;
    FakeReply withChunkedBody() const;
};

class FakeServer : public QObject {
    Q_OBJECT
public:
    explicit FakeServer(QObject* parent = nullptr);
    ~FakeServer() override;

    quint16 port() const;
    QUrl url() const;       // http://127.0.0.1:<port>
    QString address() const; // the same as text

    using Answer = std::function<FakeReply(const RecordedRequest&)>;

    static constexpr std::chrono::milliseconds kKeepAlive{15000};
    static constexpr char kKeepAliveFrame[] = ": keep-alive\n\n";
    // None: the streams stay silent between the frames a test pushes.
    void setKeepAlive(std::optional<std::chrono::milliseconds> every) { m_keepAlive = every; }

    void route(const QByteArray& method, const QByteArray& target, FakeReply reply);
    void route(const QByteArray& method, const QByteArray& target, Answer answer);
    void queue(const QByteArray& method, const QByteArray& target, FakeReply reply);

    QList<RecordedRequest> requests() const { return m_requests; }
    // Sends a request of its own and waits until it has arrived: what the
    // code under test sent before the call has reached the server by then,
    // so a test can show that something was not sent. Barrier requests are
    // not recorded. False when the barrier did not arrive in time.
    bool barrier();
    int connectionCount() const { return m_connections; }
    int openStreams() const;

    // One event frame: "event:", "id:" (when given) and one "data:" line per
    // line of `data`, then a blank line.
    void pushEvent(const QByteArray& name, const QByteArray& data, std::optional<qint64> id = std::nullopt);
    void pushRaw(const QByteArray& bytes);
    void closeStreams();
    void dropStreams();

signals:
    void requestReceived();
    void streamOpened();

private:
    struct Route {
        QByteArray method;
        QByteArray target;
        std::optional<FakeReply> standing;
        Answer answer; // instead of `standing` when set
        QList<FakeReply> queued;
    };

    void accept();
    void readFrom(QTcpSocket* socket);
    FakeReply replyFor(const RecordedRequest& request);
    void answer(QTcpSocket* socket, const FakeReply& reply);
    Route& routeFor(const QByteArray& method, const QByteArray& target);
    void writeChunk(QTcpSocket* socket, const QByteArray& bytes);

    QTcpServer* m_server = nullptr;
    QList<Route> m_routes;
    QList<RecordedRequest> m_requests;
    QMap<QTcpSocket*, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_streams;
    std::optional<std::chrono::milliseconds> m_keepAlive = kKeepAlive;
    int m_connections = 0;
    int m_barriers = 0;
};

// How many requests the server got for `path`.
inline int requestsFor(const FakeServer& server, const QByteArray& path)
{
    int n = 0;
    for (const RecordedRequest& r : server.requests())
        n += r.path() == path ? 1 : 0;
    return n;
}

} // namespace ostrel::test

Q_DECLARE_METATYPE(ostrel::test::FakeReply)
