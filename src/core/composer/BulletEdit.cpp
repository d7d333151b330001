/*
 * Compares a draft before and after a change and, when exactly one character came or went, decides
 * whether a bullet edit follows. `bulletEdit` picks `afterInsertion` or `afterDeletion` by the two
 * lengths. Both find the changed index `b`, then the line's start `t` and its indentation width
 * `w`, and test the line's shape with these. `bulletReplacement` turns the resulting text into a
 * UTF-16 range for the field.
 */
#include "composer/BulletEdit.h"

#include <QTextBoundaryFinder>

namespace ostrel {

namespace {

using Chars = QList<QStringView>;

const QStringView kBullet = u"•";
const QStringView kSpace = u" ";
const QStringView kNewline = u"\n";
const QString kPrefix = QStringLiteral("• ");

bool isIndent(QStringView c)
{
    return c == kSpace || c == u"\t";
}

bool isWhiteSpace(QStringView c)
{
    for (QChar unit : c) {
        if (!unit.isSpace())
            return false;
    }
    return !c.isEmpty();
}

// chars[from..to) as one string.
QString join(const Chars& chars, qsizetype from, qsizetype to)
{
    QString out;
    for (qsizetype i = from; i < to; ++i)
        out += chars[i];
    return out;
}

// Whether `longer` without its character at `at` equals `shorter`.
bool equalsWithout(const Chars& longer, qsizetype at, const Chars& shorter)
{
    // The bounds matter as much as the length: `at` may equal `shorter.size()`, which means the
    // extra character is the last one.
    if (longer.size() != shorter.size() + 1 || at < 0 || at >= longer.size())
        return false;
    for (qsizetype i = 0; i < shorter.size(); ++i) {
        if (shorter[i] != longer[i < at ? i : i + 1])
            return false;
    }
    return true;
}

qsizetype commonPrefix(const Chars& a, const Chars& b, qsizetype limit)
{
    qsizetype i = 0;
    while (i < limit && i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i;
}

qsizetype lineStart(const Chars& chars, qsizetype at)
{
    // Starts before `at`, so when a line break sits at `at` itself the result is the start of the
    // line it ends.
    for (qsizetype i = at - 1; i >= 0; --i) {
        if (chars[i] == kNewline)
            return i + 1;
    }
    return 0;
}

std::optional<BulletEdit> afterInsertion(const Chars& before, const Chars& after, int caret, bool caretUnknown)
{
    qsizetype b = 0;
    // An inserted character lies just before the caret. The caret is only a hint: if removing that
    // character does not give back `before`, the comparison below finds the place instead.
    if (!caretUnknown && caret > 0 && caret <= after.size() && equalsWithout(after, caret - 1, before)) {
        b = caret - 1;
    } else {
        b = commonPrefix(before, after, before.size());
        if (!equalsWithout(after, b, before))
            return std::nullopt;
        // A line break typed into a run of them counts as the run's first.
        if (after[b] == kNewline) {
            // Removing any break of a run gives the same text, so the choice is free. For "• a\n"
            // becoming "• a\n\n" the prefix ends at 4, and stepping back to 3 puts the bullet line
            // in front of the break.
            while (b > 0 && after[b - 1] == kNewline)
                --b;
        }
    }

    const qsizetype t = lineStart(after, b);
    const qsizetype w = leadingIndentCount(after, int(t), int(b));

    // The distance test leaves exactly one character between indentation and space, and also
    // guarantees that `b - 1` exists. With "  - " typed, w = 2 and b = 3; two characters replace
    // two, so the caret stays at 4.
    if (after[b] == kSpace && b - t == w + 1 && (after[b - 1] == u"-" || after[b - 1] == u"*")) {
        BulletEdit edit;
        edit.text = join(after, 0, b - 1) + kPrefix + join(after, b + 1, after.size());
        edit.caret = int(b + 1);
        return edit;
    }
    if (after[b] != kNewline)
        return std::nullopt;

    // Only a line that starts with the bullet after its indentation goes on.
    const qsizetype bodyStart = t + w;
    // The length test comes first: bullet and space must both lie before the break, which also
    // keeps the two reads in range.
    if (b - bodyStart < 2 || after[bodyStart] != kBullet || after[bodyStart + 1] != kSpace)
        return std::nullopt;
    qsizetype lineEnd = b + 1;
    while (lineEnd < after.size() && after[lineEnd] != kNewline)
        ++lineEnd;

    // What followed the caret now stands after the break. "• " with words behind it is therefore
    // not an empty bullet, and those words move to a new bullet line.
    bool restIsBlank = true;
    for (qsizetype i = b + 1; i < lineEnd; ++i)
        restIsBlank = restIsBlank && isWhiteSpace(after[i]);
    if (b - t == w + 2 && restIsBlank) {
        // An empty bullet ends the list: indentation, bullet and the typed
        // line break go, and the caret stays at the line's start.
        BulletEdit edit;
        edit.text = join(after, 0, t) + join(after, b + 1, after.size());
        edit.caret = int(t);
        return edit;
    }
    BulletEdit edit;
    edit.text = join(after, 0, b + 1) + join(after, t, t + w) + kPrefix + join(after, b + 1, after.size());
    // Past the break, the copied indentation and the two prefix characters. Return after "  • a"
    // has b = 5 and w = 2, so the caret lands at 10.
    edit.caret = int(b + 1 + w + 2);
    return edit;
}

std::optional<BulletEdit> afterDeletion(const Chars& before, const Chars& after, int caret, bool caretUnknown)
{
    qsizetype b = 0;
    if (!caretUnknown && caret >= 0 && caret < before.size() && equalsWithout(before, caret, after)) {
        b = caret; // Backspace and forward delete both leave the caret here
    } else {
        b = commonPrefix(before, after, after.size());
        if (!equalsWithout(before, b, after))
            return std::nullopt;
    }
    const qsizetype t = lineStart(before, b);
    const qsizetype w = leadingIndentCount(before, int(t), int(b + 1));
    // `b` indexes the deleted space in `before`, and the bullet must be the only character between
    // it and the indentation.
    if (b - t != w + 1 || before[b - 1] != kBullet || before[b] != kSpace)
        return std::nullopt;
    BulletEdit edit;
    // The space is already missing from `after`, so only the bullet at `b - 1` is skipped: "• x"
    // became "•x" and now becomes "x", with the caret at 0.
    edit.text = join(after, 0, b - 1) + join(after, b, after.size());
    edit.caret = int(b - 1);
    return edit;
}

} // namespace

// The views point into `text`, so the caller must keep that string alive and unchanged while using
// them.
QList<QStringView> graphemes(const QString& text)
{
    QList<QStringView> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        if (next > start)
            out.append(QStringView(text).mid(start, next - start));
        start = next;
    }
    return out;
}

int leadingIndentCount(const QList<QStringView>& chars, int start, int end)
{
    int count = 0;
    for (qsizetype i = start; i < end && i < chars.size() && isIndent(chars[i]); ++i)
        ++count;
    return count;
}

std::optional<BulletEdit> bulletEdit(const QString& before, const QString& after, int caret, bool caretUnknown)
{
    const Chars old = graphemes(before);
    const Chars now = graphemes(after);
    // Lengths are compared in characters, so an emoji of several UTF-16 units still counts as one
    // typed character.
    if (now.size() == old.size() + 1)
        return afterInsertion(old, now, caret, caretUnknown);
    if (now.size() + 1 == old.size())
        return afterDeletion(old, now, caret, caretUnknown);
    return std::nullopt;
}

BulletReplacement bulletReplacement(const QString& current, const BulletEdit& edit)
{
    const Chars from = graphemes(current);
    const Chars to = graphemes(edit.text);
    const qsizetype i = commonPrefix(from, to, from.size());
    // The suffix may use only what the prefix left over, or the two would overlap: "aa" to "aaa"
    // keeps a prefix of 2 and no suffix, and inserts "a" at 2.
    qsizetype k = 0;
    while (k < from.size() - i && k < to.size() - i && from[from.size() - 1 - k] == to[to.size() - 1 - k])
        ++k;

    BulletReplacement out;
    // Joining the leading characters and measuring the result converts a character index to a
    // UTF-16 offset.
    out.start = int(join(from, 0, i).size());
    out.end = out.start + int(join(from, i, from.size() - k).size());
    out.insert = join(to, i, to.size() - k);
    if (edit.caret <= to.size())
        out.caret = int(join(to, 0, edit.caret).size());
    return out;
}

bool onBulletLine(const QString& text, int caret)
{
    if (caret < 0 || caret > text.size())
        return false;
    // Caret 0 needs its own case because `lastIndexOf` takes -1 as "from the last character". When
    // no break is found, -1 + 1 gives the start of the text.
    const qsizetype start = caret == 0 ? 0 : text.lastIndexOf(u'\n', caret - 1) + 1;
    qsizetype i = start;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    return QStringView(text).mid(i).startsWith(kPrefix);
}

std::optional<int> caretInCharacters(const QString& text, int utf16Position)
{
    if (utf16Position < 0 || utf16Position > text.size())
        return std::nullopt;
    int count = 0;
    qsizetype end = 0;
    for (QStringView c : graphemes(text)) {
        end += c.size();
        // A position inside a character does not count it: with a two-unit emoji first, position 1
        // gives 0 and position 2 gives 1.
        if (end > utf16Position)
            break;
        ++count;
    }
    return count;
}

} // namespace ostrel
