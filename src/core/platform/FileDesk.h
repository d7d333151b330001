#pragma once
// FileDesk: hands a file to the desktop: opens it with the user's default
// application, or shows it selected in the file manager. Callers decide
// beforehand what may be opened (FileOpening); this only does it. Nothing is
// reported when the desktop cannot do it.
//
// The app's services hold the desktop's own; tests hold a fake. Main thread.

#include <QList>
#include <QUrl>

namespace ostrel {

class FileDesk {
public:
    virtual ~FileDesk() = default;
    virtual void open(const QUrl& url) = 0;
    virtual void reveal(const QList<QUrl>& files) = 0;
};

} // namespace ostrel
