#include "ImageKind.h"

namespace ostrel {

std::optional<ImageKind> imageKind(QByteArrayView data)
{
    const QByteArrayView b = data.first(qMin<qsizetype>(data.size(), 12));
    if (b.startsWith("\x89PNG"))
        return ImageKind{QStringLiteral("image/png"), QStringLiteral("png")};
    if (b.startsWith("\xFF\xD8\xFF"))
        return ImageKind{QStringLiteral("image/jpeg"), QStringLiteral("jpg")};
    if (b.startsWith("GIF8"))
        return ImageKind{QStringLiteral("image/gif"), QStringLiteral("gif")};
    // The four bytes after "RIFF" are the file's size and say nothing of its kind.
    if (b.size() == 12 && b.startsWith("RIFF") && b.sliced(8) == "WEBP")
        return ImageKind{QStringLiteral("image/webp"), QStringLiteral("webp")};
    return std::nullopt;
}

} // namespace ostrel
