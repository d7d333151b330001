/*
 * Holds one process-wide chooser pointer, null until set; it never deletes the chooser.
 */
#include "platform/FileChooser.h"

namespace ostrel {

namespace {
FileChooser* g_chooser = nullptr;
}

FileChooser* FileChooser::shared()
{
    return g_chooser;
}

void FileChooser::setShared(FileChooser* chooser)
{
    g_chooser = chooser;
}

} // namespace ostrel
