/*
 * Filters what reaches Qt's desktop services through opens, and skips the bus call for an empty
 * reveal list.
 */
#include "platform/linux/DesktopFileDesk.h"

#include <QDesktopServices>

#include "platform/linux/FileManagerReveal.h"

namespace ostrel {

bool DesktopFileDesk::opens(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return ((scheme == u"http" || scheme == u"https") && !url.host().isEmpty()) || url.isLocalFile();
}

void DesktopFileDesk::open(const QUrl& url)
{
    if (opens(url))
        QDesktopServices::openUrl(url);
}

void DesktopFileDesk::reveal(const QList<QUrl>& files)
{
    if (!files.isEmpty())
        revealInFileManager(files, m_bus);
}

} // namespace ostrel
