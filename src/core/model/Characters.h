#pragma once
// Text cut as the user reads it: an accented letter or an emoji is one
// character, however many code units it takes.

#include <QString>

namespace ostrel {

// The first `count` characters of `text`; all of it when it is shorter.
QString firstCharacters(const QString& text, qsizetype count);

} // namespace ostrel
