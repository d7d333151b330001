#pragma once
// LookWebPage: the web view of one look (LookWebView) as the look page drives
// it. It is declared inside the view, which carries out what it asks
// (`loadWanted`, `stopWanted`, `userScriptWanted`, `scriptWanted`) and hands
// it the engine's reports, which go to its client. The web engine's view item
// has no public C++ class, so it is driven through these typed signals.
//
// Owned by its view item; the client (WorkspaceLookPage) outlives it or
// clears itself first. Main thread only.

#include <functional>

#include <QHash>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class LookWebPage : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    // What the view reports; `status`, `errorDomain` and `navigationType` are
    // the web engine's own values.
    class Client {
    public:
        virtual ~Client() = default;
        virtual void loadingChanged(int status, int errorDomain, int errorCode, const QString& errorString) = 0;
        virtual void renderProcessEnded() = 0;
        virtual bool allowsNavigation(const QUrl& url, int navigationType, bool isMainFrame) const = 0;
    };

    explicit LookWebPage(QObject* parent = nullptr);
    ~LookWebPage() override;

    void setClient(Client* client) { m_client = client; }

    void load(const QUrl& url) { emit loadWanted(url); }
    void stop() { emit stopWanted(); }
    // A script run in the main world as each document is made.
    void addUserScript(const QString& name, const QString& source, bool mainFrameOnly)
    {
        emit userScriptWanted(name, source, mainFrameOnly);
    }
    // Runs `script` in the main frame's `world`; `done` gets its value, and is
    // never called when the view goes first.
    void runScript(const QString& script, int world, std::function<void(const QVariant&)> done);

    // The view's answer to `scriptWanted` under `token`.
    Q_INVOKABLE void scriptDone(int token, const QVariant& result);
    Q_INVOKABLE void loadingReported(int status, int errorDomain, int errorCode, const QString& errorString);
    Q_INVOKABLE void renderProcessEnded();
    Q_INVOKABLE bool allowsNavigation(const QUrl& url, int navigationType, bool isMainFrame) const;

signals:
    void loadWanted(const QUrl& url);
    void stopWanted();
    void userScriptWanted(const QString& name, const QString& source, bool mainFrameOnly);
    void scriptWanted(const QString& script, int world, int token);

private:
    Client* m_client = nullptr;
    int m_tokens = 0;
    QHash<int, std::function<void(const QVariant&)>> m_scripts;
};

} // namespace ostrel
