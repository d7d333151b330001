#pragma once
// Where a link clicked in a message goes. The app's own file and picture
// links go to their handlers (through the signals), web and mail addresses
// to the desktop, and nothing else is opened: a link written in a message
// cannot reach a handler by naming the app's schemes, and javascript:, data:,
// other hosts' files and unknown schemes do nothing. A picture the app shows
// also has a menu, asked for the same way.
//
// One per window, made by the view that hosts the chat; main thread. A row
// of the chat makes its own with `upstream` set to the window's: it hands
// every click upstream together with the row's message (so a picture opens
// among the message's other pictures) and draws with the upstream's rules.

#include <optional>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "message/InlineMarkdown.h"
#include "message/RowText.h"
#include "model/Message.h"

namespace ostrel {

class LinkRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Off in tests: desktop links are only reported.
    Q_PROPERTY(bool opensDesktop READ opensDesktop WRITE setOpensDesktop NOTIFY opensDesktopChanged)
    // A row's router: where its clicks go, and the message of the row.
    Q_PROPERTY(ostrel::LinkRouter* upstream READ upstream WRITE setUpstream NOTIFY upstreamChanged)
    Q_PROPERTY(ostrel::Message message READ message WRITE setMessage NOTIFY messageChanged)
    // The row's message text when it is newer than the message's own (a
    // streaming reply's text reaches the row apart from its record); read
    // when a link is clicked.
    Q_PROPERTY(ostrel::RowText* rowText READ rowText WRITE setRowText NOTIFY rowTextChanged)

public:
    enum class Route { file, picture, desktop, refused };
    Q_ENUM(Route)

    explicit LinkRouter(QObject* parent = nullptr);

    static Route routeOf(const QUrl& url, bool madeByApp);

    bool opensDesktop() const { return m_opensDesktop; }
    void setOpensDesktop(bool opens);
    LinkRouter* upstream() const { return m_upstream; }
    void setUpstream(LinkRouter* upstream);
    Message message() const { return m_message.value_or(Message{}); }
    void setMessage(const Message& message);
    RowText* rowText() const { return m_rowText; }
    void setRowText(RowText* text);

    // Routes one click; `madeByApp` says the link is one the renderer made.
    Q_INVOKABLE void open(const QUrl& url, bool madeByApp);
    // Asks for the menu of the app's own picture link; anything else is refused.
    Q_INVOKABLE void openMenu(const QUrl& url, bool madeByApp);

    // What the renderer asks about files in the texts it draws; none leaves
    // every path plain. The owner keeps it alive while it is set and calls
    // `fileRulesChanged` when its answers change, so texts are drawn again.
    const InlineFileRules* fileRules() const { return m_upstream ? m_upstream->fileRules() : m_fileRules; }
    void setFileRules(const InlineFileRules* rules);

signals:
    void fileLinkRequested(const QString& path);
    // A file link clicked in the row of `message`.
    void messageFileRequested(const QString& path, const ostrel::Message& message);
    void pictureLinkRequested(const QString& target, const QString& alt);
    // A picture link clicked in the row of `message`.
    void messagePictureRequested(const QString& target, const QString& alt, const ostrel::Message& message);
    // The menu of a picture link, with the message of its row when known.
    void pictureMenuRequested(const QString& target, const QString& alt, const std::optional<ostrel::Message>& message);
    void desktopLinkRequested(const QUrl& url);
    void linkRefused(const QUrl& url);
    void opensDesktopChanged();
    void fileRulesChanged();
    void upstreamChanged();
    void messageChanged();
    void rowTextChanged();

private:
    // The row's message with its newest text; none outside a row.
    std::optional<Message> rowMessage() const;
    void route(const QUrl& url, bool madeByApp, const std::optional<Message>& message);
    void routeMenu(const QUrl& url, bool madeByApp, const std::optional<Message>& message);

    bool m_opensDesktop = true;
    QPointer<LinkRouter> m_upstream;
    QList<QMetaObject::Connection> m_upstreamConnections;
    std::optional<Message> m_message;
    QPointer<RowText> m_rowText;
    const InlineFileRules* m_fileRules = nullptr;
};

} // namespace ostrel
