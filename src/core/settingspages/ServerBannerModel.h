#pragma once
// ServerBannerModel: the notice the window floats over its lower edge about
// the server on this computer: that an old server is still stopping, the
// last problem, a start that did not come up, or a restart that an update
// needs, with the buttons that help. Nothing to say: not shown at all.
// Made by the banner with the app's one manager of the local server; main
// thread.

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "common/Following.h"
#include "services/LocalServerControl.h"

namespace ostrel {

// What the banner shows of the server.
struct ServerBannerInputs {
    bool stillStopping = false;
    QString stillStoppingText; // the sentence that goes with it
    QString problem;
    bool stuck = false;
    bool needsRestart = false;
    bool canForceStop = false;
};

struct ServerBannerTexts {
    bool shown = false;
    QString text;
    bool showsRestart = false;
    bool showsLog = false;
    bool showsForceStop = false;
    bool operator==(const ServerBannerTexts&) const = default;
};

class OstrelStore;

class ServerBannerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("store/OstrelStore.h")
    Q_PROPERTY(ostrel::LocalServerControl* server READ server WRITE setServer NOTIFY serverChanged)
    // The store on screen: the banner is placed only over this computer's
    // own server, and rises above the offline bar.
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY serverChanged)
    Q_PROPERTY(bool placed READ placed NOTIFY changed)
    Q_PROPERTY(int bottomMargin READ bottomMargin NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool showsRestart READ showsRestart NOTIFY changed)
    Q_PROPERTY(bool showsLog READ showsLog NOTIFY changed)
    Q_PROPERTY(bool showsForceStop READ showsForceStop NOTIFY changed)

public:
    explicit ServerBannerModel(QObject* parent = nullptr);

    // The problem sentence, first of: still stopping, the problem, a start
    // that did not come up; empty for none.
    static QString message(const ServerBannerInputs& inputs);
    static ServerBannerTexts describe(const ServerBannerInputs& inputs);

    LocalServerControl* server() const { return m_server; }
    void setServer(LocalServerControl* server);

    OstrelStore* store() const { return m_store; }
    void setStore(OstrelStore* store);
    bool placed() const;
    int bottomMargin() const;

    bool shown() const { return m_texts.shown; }
    QString text() const { return m_texts.text; }
    bool showsRestart() const { return m_texts.showsRestart; }
    bool showsLog() const { return m_texts.showsLog; }
    bool showsForceStop() const { return m_texts.showsForceStop; }

    Q_INVOKABLE void showLog();

signals:
    void serverChanged();
    void changed();

private:
    void update();

    QPointer<LocalServerControl> m_server;
    Connections m_serverConnections;
    QPointer<OstrelStore> m_store;
    Connections m_storeConnections;
    ServerBannerTexts m_texts;
};

} // namespace ostrel
