/*
 * Holds one process-wide desk pointer, null until set, without owning it.
 */
#include "platform/FileDesk.h"

namespace ostrel {

namespace {
FileDesk* g_desk = nullptr;
}

FileDesk* FileDesk::shared()
{
    return g_desk;
}

void FileDesk::setShared(FileDesk* desk)
{
    g_desk = desk;
}

} // namespace ostrel
