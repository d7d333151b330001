#pragma once
// Downloading one picture for the viewer: a GET with a 60-second idle
// time-out, only a 2xx answer counts, and the body is cut off (and the
// picture refused) past 26,214,400 bytes. The device token goes only to the
// environment's own origin; a picture on any other host is fetched without it.
//
// Main thread; the reply is read as it arrives, never blocking.

#include <memory>
#include <optional>

#include <QByteArray>
#include <QPointer>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include "files/PreviewImageCache.h"

class QNetworkAccessManager;

namespace ostrel {

class DeviceSession;
class OstrelClient;
class OstrelStore;

namespace picturedownload {

inline constexpr qint64 kMaxBytes = 26'214'400;

// `origin` and `device`: the environment's base address and its paired
// session (may be empty). None for any failure.
QCoro::Task<std::optional<QByteArray>> fetch(QPointer<QNetworkAccessManager> manager, QUrl origin,
                                             std::shared_ptr<DeviceSession> device, QUrl url, bool bypassCache);

// `fetch` bound to `manager` and to the origin and device session that
// `store`'s client has now (none without a store or client), for the
// picture cache.
PreviewImageCache::Fetch fetcher(QPointer<QNetworkAccessManager> manager, const OstrelStore* store);

} // namespace picturedownload
} // namespace ostrel
