#pragma once
// The media types shown inline as pictures, videos and sounds. A file's type
// is matched exactly; everything else is a plain file.

#include <QSet>
#include <QString>

namespace ostrel {

const QSet<QString>& imageMimeTypes();
const QSet<QString>& videoMimeTypes();
const QSet<QString>& audioMimeTypes();

} // namespace ostrel
