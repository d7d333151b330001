#pragma once
// Bullet editing of the message box: after one change of the draft, decides
// whether the change should become a bullet edit, and how to put the answer
// into the text field with the smallest replacement.
//
// Four single-character edits are recognised: "-" or "*" after a line's
// indentation followed by a typed space becomes "• "; Return at the end of a
// bullet line continues the list with the same indentation; Return on a line
// holding only its bullet ends the list; deleting a bullet's space deletes
// its "•" too. Everything else answers none.
//
// Indices, counts and carets in BulletEdit count user-perceived characters
// (grapheme clusters); only BulletReplacement speaks UTF-16, for the text
// field. Pure functions, any thread.

#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

struct BulletEdit {
    Q_GADGET
    QML_VALUE_TYPE(bulletEdit)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(int caret MEMBER caret)

public:
    QString text;
    int caret = 0; // in characters of `text`

    bool operator==(const BulletEdit&) const = default;
};

// The change that turns the field's current text into an edit's text: the
// UTF-16 range [start, end) of the current text to replace with `insert`,
// and where the caret goes afterwards (UTF-16, -1 to leave it).
struct BulletReplacement {
    Q_GADGET
    QML_VALUE_TYPE(bulletReplacement)
    Q_PROPERTY(int start MEMBER start)
    Q_PROPERTY(int end MEMBER end)
    Q_PROPERTY(QString insert MEMBER insert)
    Q_PROPERTY(int caret MEMBER caret)

public:
    int start = 0;
    int end = 0;
    QString insert;
    int caret = -1;

    bool operator==(const BulletReplacement&) const = default;
};

// The text's user-perceived characters, in order.
QList<QStringView> graphemes(const QString& text);
// How many characters of `chars` from `start`, up to but not including
// `end`, are spaces or tabs before the first other character.
int leadingIndentCount(const QList<QStringView>& chars, int start, int end);

// `caret` is the insertion point in `after`, used only when `caretUnknown`
// is false (then pass 0).
std::optional<BulletEdit> bulletEdit(const QString& before, const QString& after, int caret, bool caretUnknown);

// The smallest replacement from `current` to `edit.text`: the longest common
// prefix and, after it, the longest common suffix stay.
BulletReplacement bulletReplacement(const QString& current, const BulletEdit& edit);

// Whether the line holding the UTF-16 position `caret` is a bullet line:
// after its indentation it begins with "• ". Tab indents there; elsewhere it
// moves on to the next control.
bool onBulletLine(const QString& text, int caret);

// The number of characters of `text` before the UTF-16 position; none when
// the position lies beyond the text.
std::optional<int> caretInCharacters(const QString& text, int utf16Position);

} // namespace ostrel
