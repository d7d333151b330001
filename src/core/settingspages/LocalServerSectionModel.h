#pragma once
// LocalServerSectionModel: the Server page's section about the server on
// this computer: the switch that runs it at login, its status in words, its
// notices, and whether the log and Force Stop are offered. The switch shows
// the server's state, never the tap: turning it off only asks first, and a
// failed start leaves it off.
//
// Made by the section with the app's one manager of the local server and
// the store of the page's environment; main thread. A turn-on or stop still
// running when the section goes writes nothing.

#include <optional>

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "common/Following.h"
#include "services/LocalServerControl.h"
#include "store/OstrelStore.h"

namespace ostrel {

// What the section is drawn from.
struct LocalServerInputs {
    LocalServerControl::State state = LocalServerControl::State::off;
    LocalServerControl::Phase phase = LocalServerControl::Phase::none;
    bool stillStopping = false;
    bool stuck = false;
    bool busy = false; // LocalServerControl::isBusy
    bool ready = false; // the store is connected
    bool serverIsService = false;
};

class LocalServerSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("store/OstrelStore.h")
    Q_PROPERTY(ostrel::LocalServerControl* server READ server WRITE setServer NOTIFY inputsChanged)
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY inputsChanged)
    Q_PROPERTY(bool switchOn READ switchOn NOTIFY changed)
    Q_PROPERTY(bool switchEnabled READ switchEnabled NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString stillStoppingText READ stillStoppingText NOTIFY changed)
    Q_PROPERTY(bool needsRestart READ needsRestart NOTIFY changed)
    Q_PROPERTY(bool showsStuck READ showsStuck NOTIFY changed)
    Q_PROPERTY(bool showsLog READ showsLog NOTIFY changed)
    Q_PROPERTY(bool showsForceStop READ showsForceStop NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(bool stopping READ stopping NOTIFY changed)
    Q_PROPERTY(QString footer READ footer CONSTANT)
    Q_PROPERTY(QString stuckNotice READ stuckNotice CONSTANT)
    Q_PROPERTY(QString restartNotice READ restartNotice CONSTANT)

public:
    explicit LocalServerSectionModel(QObject* parent = nullptr);

    static QString statusText(const LocalServerInputs& inputs);

    LocalServerControl* server() const { return m_server; }
    void setServer(LocalServerControl* server);
    OstrelStore* store() const { return m_store; }
    void setStore(OstrelStore* store);

    // A login item waiting for approval has nowhere to be approved on this
    // desktop; the section treats it as off, as the connect screen does.
    bool switchOn() const;
    bool switchEnabled() const;
    QString status() const;
    // Empty unless an old server is still stopping.
    QString stillStoppingText() const;
    bool needsRestart() const { return m_server && m_server->needsRestart(); }
    bool showsStuck() const;
    bool showsLog() const { return m_server && m_server->hasLogFile(); }
    bool showsForceStop() const { return m_server && m_server->canForceStop(); }
    // The last failed turn-on or stop from here, else the server's problem.
    QString notice() const;
    // The stop confirmation is shown.
    bool stopping() const { return m_stopping; }
    QString error() const { return m_error; }

    // Reads the login item's state once, when the section comes on screen.
    Q_INVOKABLE void appear();
    // The switch was clicked: on starts the server, off asks first.
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void confirmStop();
    Q_INVOKABLE void dismissStop();
    Q_INVOKABLE void showLog();

    QString footer() const { return footerText; }
    QString stuckNotice() const { return stuckText; }
    QString restartNotice() const { return restartText; }

    static inline const QString footerText = QStringLiteral(
        "The server starts when you log in and keeps running while this window is closed, so agents finish their work "
        "and your other devices can reach it. It runs as a service of your login session.");
    static inline const QString stuckText = QStringLiteral("Ostrel’s server did not start. Its log may say why.");
    static inline const QString restartText = QStringLiteral("Ostrel’s server needs a restart to finish updating.");

signals:
    void inputsChanged();
    void changed();

private:
    static QCoro::Task<> runTurnOn(QPointer<LocalServerSectionModel> self, QPointer<LocalServerControl> server);
    static QCoro::Task<> runTurnOff(QPointer<LocalServerSectionModel> self, QPointer<LocalServerControl> server);
    LocalServerInputs gather() const;
    void setError(const QString& error);

    QPointer<LocalServerControl> m_server;
    QPointer<OstrelStore> m_store;
    Connections m_serverConnections;
    Connections m_storeConnections;
    QString m_error;
    bool m_stopping = false;
};

} // namespace ostrel
