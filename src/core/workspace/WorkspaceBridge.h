#pragma once
// WorkspaceBridge: the one way a Workspace page talks to the app. A script in
// every frame of the page's own world defines
// `window.webkit.messageHandlers.<name>.postMessage(body)` for each
// registered handler (a promise of the reply for handlers with a reply) and
// hands the body to a script in an isolated world. That script adds the facts
// of its frame (main frame or not, origin, address), which the page cannot
// change, and is the only holder of the web channel, which publishes this
// object. This side adds the web view's real address and calls the handler
// once per message.
//
// The web channel reaches only the main frame. In any other frame the page's
// script answers as a refusing handler would (the handler's `refusal`), so
// nothing sent from a subframe reaches a handler. A message whose frame facts
// are missing or name a subframe is refused here as well.
//
// Owned by the WorkspaceCanvas; main thread only. Handlers are registered
// before the web view is made: its scripts are built from them once.

#include <functional>
#include <optional>
#include <vector>

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

struct WorkspaceBridgeFrame {
    bool isMainFrame = false;
    QString origin; // as the frame itself reads it ("http://127.0.0.1:8801")
    QUrl url;

    // Reads the facts the isolated script sends; none when one is missing or
    // has the wrong type.
    static std::optional<WorkspaceBridgeFrame> fromFacts(const QVariantMap& facts);
};

struct WorkspaceBridgeMessage {
    QString name;
    QJsonValue body;
    WorkspaceBridgeFrame frame;
    QUrl pageUrl; // the web view's own address when the message arrived
};

class WorkspaceBridge : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each Workspace canvas makes its bridge.")
    Q_PROPERTY(QString pageScript READ pageScript CONSTANT)
    Q_PROPERTY(QString isolatedScript READ isolatedScript CONSTANT)
    Q_PROPERTY(int world READ world CONSTANT)
    Q_PROPERTY(QString channelName READ channelName CONSTANT)

public:
    // Answers a message once; for handlers without a reply it does nothing.
    using Reply = std::function<void(const QJsonValue&)>;

    struct Handler {
        QString name;
        bool withReply = false;
        // A JavaScript function of the body that answers what a refusing
        // handler would; used in subframes. Only for handlers with a reply.
        QString refusalScript = QStringLiteral("function () { return null; }");
        // What this side answers for a message it refuses.
        std::function<QJsonValue(const QJsonValue& body)> refusal = [](const QJsonValue&) { return QJsonValue(); };
        std::function<void(const WorkspaceBridgeMessage&, Reply)> handle;
        // A script of the page's own world run after the handlers exist, in
        // every frame; empty for none.
        QString pageScript;
    };

    explicit WorkspaceBridge(QObject* parent = nullptr);

    void addHandler(Handler handler);
    // The address the web view shows now.
    void setPageUrl(std::function<QUrl()> pageUrl) { m_pageUrl = std::move(pageUrl); }

    QString pageScript() const;
    QString isolatedScript() const;
    // The script world of the isolated script and the web channel.
    static int world() { return 7; }
    static QString channelName() { return QStringLiteral("ostrelBridge"); }

    // A new document replaced the page: replies still owed to the old one go
    // nowhere.
    void pageReset() { ++m_generation; }

    // Called by the isolated script through the web channel.
    Q_INVOKABLE void post(const QString& name, const QString& bodyJson, const QVariantMap& facts,
                          const QString& token);

signals:
    // The reply to the message `token`, as JSON text.
    void replied(const QString& token, const QString& valueJson);

private:
    const Handler* find(const QString& name) const;

    std::vector<Handler> m_handlers;
    std::function<QUrl()> m_pageUrl;
    quint64 m_generation = 0;
};

} // namespace ostrel
