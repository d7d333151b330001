#pragma once
// FileDesk: hands a file to the desktop: opens it with the user's default
// application, or shows it selected in the file manager. Callers decide
// beforehand what may be opened (FileOpening); this only does it. Nothing is
// reported when the desktop cannot do it.
//
// The app sets the desktop's own at start; tests set a fake. Main thread.

#include <QList>
#include <QUrl>

namespace ostrel {

class FileDesk {
public:
    virtual ~FileDesk() = default;
    virtual void open(const QUrl& url) = 0;
    virtual void reveal(const QList<QUrl>& files) = 0;

    // The desktop of this process; none until the app or a test sets one.
    static FileDesk* shared();
    static void setShared(FileDesk* desk);
};

} // namespace ostrel
