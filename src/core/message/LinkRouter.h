#pragma once
// Where a link clicked in a message goes. The app's own file and picture
// links go to their handlers (through the signals), web and mail addresses
// to the desktop, and nothing else is opened: a link written in a message
// cannot reach a handler by naming the app's schemes, and javascript:, data:,
// other hosts' files and unknown schemes do nothing.
//
// One per window, made by the view that hosts the chat; main thread.

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "message/InlineMarkdown.h"

namespace ostrel {

class LinkRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Off in tests: desktop links are only reported.
    Q_PROPERTY(bool opensDesktop READ opensDesktop WRITE setOpensDesktop NOTIFY opensDesktopChanged)

public:
    enum class Route { file, picture, desktop, refused };
    Q_ENUM(Route)

    explicit LinkRouter(QObject* parent = nullptr);

    static Route routeOf(const QUrl& url, bool madeByApp);

    bool opensDesktop() const { return m_opensDesktop; }
    void setOpensDesktop(bool opens);

    // Routes one click; `madeByApp` says the link is one the renderer made.
    Q_INVOKABLE void open(const QUrl& url, bool madeByApp);

    // What the renderer asks about files in the texts it draws; none leaves
    // every path plain. The owner keeps it alive while it is set and calls
    // `fileRulesChanged` when its answers change, so texts are drawn again.
    const InlineFileRules* fileRules() const { return m_fileRules; }
    void setFileRules(const InlineFileRules* rules);

signals:
    void fileLinkRequested(const QString& path);
    void pictureLinkRequested(const QString& target, const QString& alt);
    void desktopLinkRequested(const QUrl& url);
    void linkRefused(const QUrl& url);
    void opensDesktopChanged();
    void fileRulesChanged();

private:
    bool m_opensDesktop = true;
    const InlineFileRules* m_fileRules = nullptr;
};

} // namespace ostrel
