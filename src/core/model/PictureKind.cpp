/*
 * Tells a picture's format from its leading bytes by comparing fixed signatures one after another,
 * and answers none when nothing matches. The formats with an "ftyp" box need a second stage, which
 * reads the box's size and looks through the brands it lists.
 */
#include "model/PictureKind.h"

#include <algorithm>

#include <QList>

namespace ostrel::picturerules {

namespace {

// The size test comes first because `sliced` must stay within the view; short input simply doesn't
// match.
bool at(QByteArrayView bytes, qsizetype offset, QByteArrayView expected)
{
    return bytes.size() >= offset + expected.size() && bytes.sliced(offset, expected.size()) == expected;
}

// The caller must have checked that four bytes exist at `offset`. The `uchar` casts stop a signed
// char from spreading its sign into the higher bits.
quint32 bigEndian32(QByteArrayView b, qsizetype offset)
{
    return (quint32(uchar(b[offset])) << 24) | (quint32(uchar(b[offset + 1])) << 16)
        | (quint32(uchar(b[offset + 2])) << 8) | quint32(uchar(b[offset + 3]));
}

std::optional<Kind> brandKind(QByteArrayView brand)
{
    if (brand == "avif" || brand == "avis")
        return Kind::avif;
    static const QList<QByteArrayView> heif{"heic", "heix", "hevc", "heim", "heis", "mif1", "msf1"};
    if (heif.contains(brand))
        return Kind::heif;
    return std::nullopt;
}

} // namespace

std::optional<Kind> kindOfBytes(QByteArrayView b, Signature signature)
{
    const bool whole = signature == Signature::whole;
    if (at(b, 0, whole ? QByteArrayView("\x89PNG\r\n\x1A\n") : QByteArrayView("\x89PNG")))
        return Kind::png;
    if (at(b, 0, "\xFF\xD8\xFF"))
        return Kind::jpeg;
    if (whole ? (at(b, 0, "GIF87a") || at(b, 0, "GIF89a")) : at(b, 0, "GIF8"))
        return Kind::gif;
    if (at(b, 0, "RIFF") && at(b, 8, "WEBP"))
        return Kind::webp;
    if (at(b, 0, "BM") && b.size() > 26)
        return Kind::bmp;
    // The length is explicit because a literal would otherwise end at its NUL, cutting "MM\0*" to
    // "MM".
    if (at(b, 0, QByteArrayView("II*\0", 4)) || at(b, 0, QByteArrayView("MM\0*", 4)))
        return Kind::tiff;
    if (at(b, 4, "ftyp") && b.size() >= 12) {
        const quint32 boxSize = bigEndian32(b, 0);
        if (boxSize < 12)
            return std::nullopt;
        // Only the head may be at hand, so the scan ends at the shorter of box and data. With a
        // size of 24, brands are read at 8, 16 and 20.
        const qsizetype n = std::min<qsizetype>(boxSize, b.size());
        if (const auto kind = brandKind(b.sliced(8, 4)))
            return kind;
        // The minor version at 12 is not a brand.
        for (qsizetype offset = 16; offset + 4 <= n; offset += 4) {
            if (const auto kind = brandKind(b.sliced(offset, 4)))
                return kind;
        }
    }
    return std::nullopt;
}

} // namespace ostrel::picturerules
