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

#include "model/PreviewImage.h"

namespace ostrel {
class FileDesk;
}

namespace ostrel::fileopening {

enum class Way { open, reveal };

// By the name and the first bytes alone (pure).
bool looksRunnable(const QString& fileName, QByteArrayView head, bool executableBit);
// Reads what `looksRunnable` needs; a folder opens, anything unreadable is revealed.
Way wayFor(const QString& path);
// Decides off the GUI thread, then opens or reveals through `desk`, which
// outlives the decision; nothing without a desk.
void openSafely(FileDesk* desk, const QString& path);

// A web picture opens in the browser and a picture file here as `openSafely`
// does; a picture the server serves or one not sent yet has no address of
// its own outside the app and stays where it is.
void openPictureOutside(FileDesk* desk, const PreviewImage& image);
// Shows a picture file selected in the file manager; nothing for the others.
void revealPicture(FileDesk* desk, const PreviewImage& image);

} // namespace ostrel::fileopening
