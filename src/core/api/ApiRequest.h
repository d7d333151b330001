#pragma once
// One request of the server's API as the endpoint functions describe it, and
// the reply it got. The client turns the request into an address (base address
// + "/api" + path) and sends it; see OstrelClient.

#include <chrono>
#include <utility>

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace ostrel {

using namespace std::chrono_literals;

// How long a request may go without any byte moving before it fails as timed out.
inline constexpr std::chrono::milliseconds kRequestTimeout = 60s;
inline constexpr std::chrono::milliseconds kUploadTimeout = 300s;

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

struct ApiRequest {
    QByteArray method = "GET";
    QString path;       // begins with "/", may end with a query; ids in it already encoded
    HeaderList headers; // besides "Authorization", which only the client sets
    QByteArray body;
    std::chrono::milliseconds timeout = kRequestTimeout;

    static ApiRequest get(QString path);
    static ApiRequest remove(QString path);
    // A JSON body, written compactly, with "Content-Type: application/json".
    static ApiRequest json(QByteArray method, QString path, const QJsonValue& body);
    static ApiRequest withBody(QByteArray method, QString path, QByteArray body, QByteArray contentType);

    // Replaces a header of the same name (compared without letter case).
    void setHeader(const QByteArray& name, const QByteArray& value);
};

struct HttpResponse {
    int status = 0; // 0: no HTTP reply
    HeaderList headers;
    QByteArray body;

    // The value of the first header of that name (without letter case); empty when none.
    QByteArray header(const QByteArray& name) const;
};

} // namespace ostrel
