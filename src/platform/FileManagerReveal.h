#pragma once
// Opens the desktop's file manager with one file or folder selected, through
// org.freedesktop.FileManager1.ShowItems on the session bus. Sent without
// waiting for an answer; with no file manager on the bus nothing happens.

class QUrl;

namespace ostrel {

void revealInFileManager(const QUrl& url);

} // namespace ostrel
