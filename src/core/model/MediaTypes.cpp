/*
 * Holds the fixed lists of MIME types for pictures, videos and sounds, and hands each out by const
 * reference so that callers share one set.
 */
#include "model/MediaTypes.h"

namespace ostrel {

const QSet<QString>& imageMimeTypes()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QSet<QString> set{QStringLiteral("image/png"), QStringLiteral("image/jpeg"),
                                   QStringLiteral("image/gif"), QStringLiteral("image/webp")};
    return set;
}

const QSet<QString>& videoMimeTypes()
{
    static const QSet<QString> set{QStringLiteral("video/mp4"), QStringLiteral("video/webm"),
                                   QStringLiteral("video/quicktime")};
    return set;
}

const QSet<QString>& audioMimeTypes()
{
    // Matching is exact, so WAV needs both of its spellings here.
    static const QSet<QString> set{QStringLiteral("audio/mpeg"), QStringLiteral("audio/mp4"),
                                   QStringLiteral("audio/aac"), QStringLiteral("audio/wav"),
                                   QStringLiteral("audio/x-wav"), QStringLiteral("audio/ogg"),
                                   QStringLiteral("audio/webm"), QStringLiteral("audio/flac")};
    return set;
}

} // namespace ostrel
