#pragma once
// Clipboard: writes text to the desktop's clipboard, plainly or concealed,
// and reads what the clipboard holds.
// A concealed copy carries the hint that clipboard managers read to keep a
// text out of their history ("x-kde-passwordManagerHint": "secret").
//
// Main thread only; needs a QGuiApplication.

#include <QString>

class QMimeData;

namespace ostrel {

struct Clipboard {
    static constexpr auto concealedType = "x-kde-passwordManagerHint";

    // Replaces the clipboard's contents with `text`.
    static void copy(const QString& text);
    // Replaces the clipboard's contents with `text`, marked secret. Answers
    // the clipboard's change count after the write.
    static int copyConcealed(const QString& text);
    // Empties the clipboard.
    static void clear();
    // How many times the clipboard changed since this program first wrote or
    // read the count.
    static int changeCount();
    // The clipboard's contents now; none when it holds nothing. Owned by the
    // clipboard and valid until it changes: read it at once.
    static const QMimeData* contents();
};

} // namespace ostrel
