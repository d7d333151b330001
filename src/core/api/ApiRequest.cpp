/*
 * Builds API requests and looks up headers by name. The body-carrying builders meet in withBody(),
 * which sets the content type through setHeader().
 */
#include "api/ApiRequest.h"

#include "common/Json.h"

namespace ostrel {

ApiRequest ApiRequest::get(QString path)
{
    ApiRequest r;
    r.path = std::move(path);
    return r;
}

ApiRequest ApiRequest::remove(QString path)
{
    ApiRequest r;
    r.method = "DELETE";
    r.path = std::move(path);
    return r;
}

ApiRequest ApiRequest::json(QByteArray method, QString path, const QJsonValue& body)
{
    // Before "::" only namespaces and types are looked up, so `json` here means the namespace, not
    // this function.
    return withBody(std::move(method), std::move(path), json::serialize(body), "application/json");
}

ApiRequest ApiRequest::withBody(QByteArray method, QString path, QByteArray body, QByteArray contentType)
{
    ApiRequest r;
    r.method = std::move(method);
    r.path = std::move(path);
    r.body = std::move(body);
    r.setHeader("Content-Type", contentType);
    return r;
}

// A replaced header keeps its place and first spelling: setting "content-type" after
// "Content-Type" changes only the value.
void ApiRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    for (auto& [key, existing] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            existing = value;
            return;
        }
    }
    headers.append({name, value});
}

// An empty result can mean a missing header or one with an empty value.
QByteArray HttpResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

} // namespace ostrel
