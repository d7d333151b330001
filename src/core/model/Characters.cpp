/*
 * Cuts text by stepping over grapheme boundaries.
 */
#include "model/Characters.h"

#include <QTextBoundaryFinder>

namespace ostrel {

QString firstCharacters(const QString& text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    while (seen < count) {
        if (finder.toNextBoundary() < 0)
            return text;
        ++seen;
    }
    // A count of zero or less skips the loop and gives an empty text.
    return text.left(finder.position());
}

} // namespace ostrel
