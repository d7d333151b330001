/*
 * Downloads one picture as a coroutine: it checks the address, sends the request with or without
 * the device session depending on the origin, then reads a bounded body, and any failure on the
 * way ends in an empty result.
 */
#include "files/PictureDownload.h"

#include <QNetworkAccessManager>

#include "api/HttpExchange.h"
#include "api/Origin.h"
#include "api/OstrelClient.h"
#include "store/OstrelStore.h"

namespace ostrel::picturedownload {

QCoro::Task<std::optional<QByteArray>> fetch(QPointer<QNetworkAccessManager> manager, QUrl origin,
                                             std::shared_ptr<DeviceSession> device, QUrl url, bool bypassCache)
{
    const QString scheme = url.scheme().toLower();
    if (!manager || !url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        co_return std::nullopt;
    detail::Outgoing out;
    out.url = url;
    out.method = "GET";
    out.timeout = std::chrono::seconds(60);
    if (bypassCache)
        out.setHeader("Cache-Control", "no-cache");
    // Own origin with a session takes the authorized exchange; own origin without one is held to
    // the same-origin redirect rule; other hosts follow the platform rule.
    const bool ownOrigin = origin.isValid() && sameOrigin(url, origin);
    std::unique_ptr<detail::Exchange> held;
    if (ownOrigin && device) {
        auto exchange = co_await detail::authorizedExchange(manager, device, out, detail::ReadMode::stream);
        if (!exchange)
            co_return std::nullopt;
        held = std::move(*exchange);
    } else {
        const auto redirects = ownOrigin ? detail::RedirectRule::sameOrigin : detail::RedirectRule::platform;
        auto exchange = co_await detail::sendExchange(manager, out, detail::ReadMode::stream, redirects);
        if (!exchange)
            co_return std::nullopt;
        held = std::move(*exchange);
    }
    if (held->transportFailure() || held->status() < 200 || held->status() > 299)
        co_return std::nullopt;
    // Asking for one byte over the limit tells a body of exactly 26,214,400 bytes, which is
    // accepted, from a longer one. The failure test is repeated because the connection can break
    // while the body is being read.
    const QByteArray body = co_await detail::readBounded(held->reply(), kMaxBytes + 1);
    if (body.size() > kMaxBytes || held->transportFailure())
        co_return std::nullopt;
    co_return body;
}

// Origin and session are copied now, so the returned function never touches the store again; after
// a change of client a new one is needed.
PreviewImageCache::Fetch fetcher(QPointer<QNetworkAccessManager> manager, const OstrelStore* store)
{
    QUrl origin;
    std::shared_ptr<DeviceSession> device;
    if (store && store->client()) {
        origin = store->client()->baseURL();
        device = store->client()->device();
    }
    return [manager, origin, device](QUrl url, bool bypass) { return fetch(manager, origin, device, url, bypass); };
}

} // namespace ostrel::picturedownload
