#pragma once
// The two link forms the message renderer makes itself: a file link
// ("ostrel-file://open?path=…") and a picture link
// ("ostrel-image://open?target=…&alt=…"). Query values are percent-encoded
// whole, so any path or address survives the round trip. Reading ignores the
// host and the URL's own path.
//
// Pure functions, any thread.

#include <optional>

#include <QString>
#include <QUrl>

namespace ostrel::internallinks {

inline constexpr QLatin1StringView fileScheme("ostrel-file");
inline constexpr QLatin1StringView pictureScheme("ostrel-image");

QUrl makeFileURL(const QString& path);
QUrl makePictureURL(const QString& target, const QString& alt);

// The value of the first "path" item of a file link; none for other URLs.
std::optional<QString> fileLinkPath(const QUrl& url);

struct PictureTarget {
    QString target;
    QString alt;
    bool operator==(const PictureTarget&) const = default;
};
// The first "target" item (with a value) and the first "alt" item (empty
// when missing) of a picture link; none for other URLs.
std::optional<PictureTarget> pictureLinkTarget(const QUrl& url);

} // namespace ostrel::internallinks
