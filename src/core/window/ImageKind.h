#pragma once
// imageKind: the picture format of some data, from its first 12 bytes, as a
// MIME type and a file extension. Recognises PNG, JPEG, GIF and WebP (by
// their leading signature bytes, see picturerules::kindOfBytes); anything
// else is none. Pure; any thread.

#include <optional>

#include <QByteArrayView>
#include <QString>

namespace ostrel {

struct ImageKind {
    QString mimeType;  // "image/png"
    QString extension; // "png", without a dot
    bool operator==(const ImageKind&) const = default;
};

std::optional<ImageKind> imageKind(QByteArrayView data);

} // namespace ostrel
