/*
 * Maps the leading bytes of some data to a MIME type and extension by way of
 * picturerules::kindOfBytes, and turns kinds without an entry here into none.
 */
#include "ImageKind.h"

#include "model/PictureKind.h"

namespace ostrel {

std::optional<ImageKind> imageKind(QByteArrayView data)
{
    using picturerules::Kind;
    // Cut to the data's own size first, because asking a view for more bytes than it has is
    // undefined; 5 bytes give a head of 5.
    const QByteArrayView head = data.first(qMin<qsizetype>(data.size(), 12));
    const auto kind = picturerules::kindOfBytes(head, picturerules::Signature::leading);
    if (!kind)
        return std::nullopt;
    switch (*kind) {
    case Kind::png:
        return ImageKind{QStringLiteral("image/png"), QStringLiteral("png")};
    case Kind::jpeg:
        return ImageKind{QStringLiteral("image/jpeg"), QStringLiteral("jpg")};
    case Kind::gif:
        return ImageKind{QStringLiteral("image/gif"), QStringLiteral("gif")};
    case Kind::webp:
        return ImageKind{QStringLiteral("image/webp"), QStringLiteral("webp")};
    // Recognised as pictures, yet these share the result of unknown data: none.
    case Kind::bmp:
    case Kind::tiff:
    case Kind::heif:
    case Kind::avif:
        break;
    }
    return std::nullopt;
}

} // namespace ostrel
