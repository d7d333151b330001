#pragma once
// WorkspaceLocationBridge: the page handler "ostrelLocation", through which
// the geolocation of Workspace pages reaches the location service. It reads
// each message, checks that the sending frame, its document and the top page
// all have the Workspace's scheme, host and port (from the frame facts the
// bridge's isolated script reads, never from the page's own script), calls
// the service on behalf of this bridge and the page's document, and replies
// exactly once with JSON null or an answer object.
//
// Owned by its WorkspaceCanvas, made with it and registered on the canvas's
// bridge before the web view exists. When the canvas's page is replaced, its
// process ends, or the bridge goes away, the service forgets this bridge's
// requests. Main thread only. No position is ever written anywhere.

#include <functional>
#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "workspace/WorkspaceBridge.h"
#include "workspace/WorkspaceLocation.h"

namespace ostrel {

class WorkspaceLocationBridge : public QObject {
    Q_OBJECT

public:
    static QString handlerName() { return QStringLiteral("ostrelLocation"); }

    // A security origin as a frame reads it; port 0 is the scheme's default.
    struct WebOrigin {
        QString scheme;
        QString host;
        int port = 0;
        // From an origin text such as "http://127.0.0.1:8800"; "null" gives
        // an origin without a host.
        static WebOrigin fromText(const QString& text);
        // Of an address: its scheme in lower case, host and port as given.
        static WebOrigin ofAddress(const std::optional<QUrl>& url);
        bool matches(const std::optional<QUrl>& address) const;
    };

    struct Frame {
        bool isMainFrame = false;
        std::optional<QUrl> url;
        WebOrigin origin;
        std::optional<QUrl> pageUrl;
        // The origin the check holds the frame's page to.
        WebOrigin pageOrigin() const;
        static bool isWorkspace(const WebOrigin& page, const WebOrigin& frame, const std::optional<QUrl>& frameUrl,
                                const std::optional<QUrl>& workspace);
    };

    struct Message {
        QString op;
        QString document;
        qint64 id = 0;
        bool highAccuracy = false;
        double maximumAge = 0; // milliseconds
        static std::optional<Message> parse(const QJsonValue& body);
    };

    // The address's port, else its scheme's default (80, 443); none when unknown.
    static std::optional<int> effectivePort(const QUrl& url);
    // The page's answer for a position, and for a failure.
    static QJsonObject answerBody(const LocationFix& fix);
    static QJsonObject answerBody(WorkspaceLocation::Failure failure);
    // The seconds given to the service for a page's maximumAge.
    static double maximumAgeSeconds(double milliseconds);
    // What a frame that may not ask is answered; JSON null for anything
    // unreadable or unknown.
    static QJsonValue refusal(const QJsonValue& body);
    // The same rule as a script for the page's side, which answers frames
    // that never reach this side.
    static QString refusalScript();

    // `workspace` answers the address the canvas shows now, if any.
    explicit WorkspaceLocationBridge(std::function<std::optional<QUrl>()> workspace, QObject* parent = nullptr);
    ~WorkspaceLocationBridge() override;

    // The service; none answers every request as unavailable.
    void setLocation(WorkspaceLocation* location);
    WorkspaceLocation* location() const { return m_location; }

    // The handler to register on the page bridge, with the page's shim.
    WorkspaceBridge::Handler handler();
    // The page's document was replaced, or its process ended.
    void pageReset();

    void handle(const WorkspaceBridgeMessage& message, const WorkspaceBridge::Reply& reply);

private:
    std::function<std::optional<QUrl>()> m_workspace;
    QPointer<WorkspaceLocation> m_location;
};

} // namespace ostrel
