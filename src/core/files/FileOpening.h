#pragma once
// Whether a file named by a server may be handed to its default application.
// Anything that could run as a program (an executable file, a script with or
// without its "#!" line, a desktop entry, an AppImage, a package or an
// installer) is shown in the file manager instead, so text an agent wrote
// can never start a program with one click.
//
// Reads the file's permissions and first bytes: call off the GUI thread.

#include <QByteArrayView>
#include <QString>

namespace ostrel::fileopening {

enum class Way { open, reveal };

// By the name and the first bytes alone (pure).
bool looksRunnable(const QString& fileName, QByteArrayView head, bool executableBit);
// Reads what `looksRunnable` needs; a folder opens, anything unreadable is revealed.
Way wayFor(const QString& path);
// Decides off the GUI thread, then opens or reveals through the desktop's FileDesk.
void openSafely(const QString& path);

} // namespace ostrel::fileopening
