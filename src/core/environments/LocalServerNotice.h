#pragma once
// LocalServerNotice: what the connect screen shows while the environment on
// screen is this computer's own server and has no state yet: what the server
// is doing, its last log lines, and the step that helps (start it, read its
// log, force an old one to stop).
//
// Made by the notice view, which calls `start` when it is shown: from then on
// it reads the state and asks for the service to start every 3 seconds, and
// from the third pass on, while the login item is on, reads the log's last
// lines and whether the server answers. Main thread only; its watch ends
// when the notice goes away.

#include <chrono>
#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include "services/LocalServerControl.h"
#include "environments/ScreenState.h"

namespace ostrel {

class LocalServerNotice : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    enum class Kind { Starting, DidNotStart, Missing, Off };
    Q_ENUM(Kind)

private:
    Q_PROPERTY(ostrel::LocalServerControl* server READ server WRITE setServer NOTIFY serverChanged)
    Q_PROPERTY(ostrel::ScreenState* state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(bool answering READ answering WRITE setAnswering NOTIFY changed)
    Q_PROPERTY(Kind kind READ kind NOTIFY changed)
    Q_PROPERTY(QString mainText READ mainText NOTIFY changed)
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY changed)
    Q_PROPERTY(QString connectNotice READ connectNotice NOTIFY changed)
    Q_PROPERTY(QString restartText READ restartText NOTIFY changed)
    Q_PROPERTY(bool showsLog READ showsLog NOTIFY changed)
    Q_PROPERTY(QString logCaption READ logCaption NOTIFY changed)
    Q_PROPERTY(QString log READ log NOTIFY changed)
    Q_PROPERTY(bool showsWholeLog READ showsWholeLog NOTIFY changed)
    Q_PROPERTY(bool showsServerLog READ showsServerLog NOTIFY changed)
    Q_PROPERTY(bool showsForceStop READ showsForceStop NOTIFY changed)
    Q_PROPERTY(bool forcing READ forcing NOTIFY changed)
    Q_PROPERTY(bool canStart READ canStart NOTIFY changed)
    Q_PROPERTY(QString bottomNotice READ bottomNotice NOTIFY changed)
    Q_PROPERTY(QString wholeLogTitle READ wholeLogTitle CONSTANT)
    Q_PROPERTY(QString serverLogTitle READ serverLogTitle CONSTANT)
    Q_PROPERTY(QString startTitle READ startTitle CONSTANT)
    Q_PROPERTY(QString startFootnote READ startFootnote CONSTANT)
    Q_PROPERTY(QString forceStopQuestion READ forceStopQuestion CONSTANT)
    Q_PROPERTY(QString forceStopMessage READ forceStopMessage CONSTANT)
    Q_PROPERTY(QString forceStopAction READ forceStopAction CONSTANT)

public:
    explicit LocalServerNotice(QObject* parent = nullptr);

    LocalServerControl* server() const { return m_server; }
    void setServer(LocalServerControl* server);
    ScreenState* state() const { return m_state; }
    void setState(ScreenState* state);
    // How the watch sleeps between passes; a real sleep unless a test gives its own.
    using Pause = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
    void setPause(Pause pause) { m_pause = std::move(pause); }

    // The view state the watch and the start button keep.
    bool answering() const { return m_answering; }
    void setAnswering(bool answering);
    void setLog(std::optional<QString> log);
    // The log as the watch read it; empty for none.
    Q_INVOKABLE void setLogText(const QString& text) { setLog(text.isEmpty() ? std::nullopt : std::optional(text)); }
    QString error() const { return m_error; }
    void setError(const QString& error);

    // A login item waiting for the user's approval has no page to approve it
    // on this desktop, so that state reads as off: the user can start it.
    Kind kind() const;
    QString mainText() const;
    bool showsSpinner() const { return kind() == Kind::Starting; }
    // The store's connection failure, shown while the server answers; empty
    // when not shown.
    QString connectNotice() const;
    // The restart line under the main text; empty when not shown (or when
    // the main text says it already).
    QString restartText() const;
    bool showsLog() const;
    QString logCaption() const;
    QString log() const { return m_log.value_or(QString()); }
    bool showsWholeLog() const { return kind() == Kind::Starting && m_log.has_value(); }
    // "Show Server Log": the primary button of a server that did not start,
    // and a plain one beside Force Stop while an old server is leaving.
    bool showsServerLog() const;
    bool showsForceStop() const;
    bool forcing() const { return m_server && m_server->forcing(); }
    bool canStart() const;
    // The last failed start's sentence, else the server's problem; empty for none.
    QString bottomNotice() const;

    QString wholeLogTitle() const { return QStringLiteral("Show the Whole Log"); }
    QString serverLogTitle() const { return QStringLiteral("Show Server Log"); }
    QString startTitle() const { return QStringLiteral("Start Ostrel’s Server"); }
    QString startFootnote() const { return QStringLiteral("It starts now and each time you log in."); }
    QString forceStopQuestion() const { return QStringLiteral("Force Ostrel’s old server to stop?"); }
    QString forceStopMessage() const
    {
        return QStringLiteral("Anything it is still saving may be lost. Saved chats and the Workspace are kept.");
    }
    QString forceStopAction() const { return QStringLiteral("Force Stop"); }
    Q_INVOKABLE QString forceStopTitle() const { return forcing() ? QStringLiteral("Stopping…") : QStringLiteral("Force Stop…"); }

    Q_INVOKABLE void start();
    Q_INVOKABLE void startServer();
    Q_INVOKABLE void showLog();
    Q_INVOKABLE void forceStop();

    static inline const QString startingText = QStringLiteral("Starting Ostrel on this computer…");
    static inline const QString restartNeededText = QStringLiteral("Ostrel’s server needs a restart to finish updating.");
    static inline const QString unreadableText = QStringLiteral("Ostrel on this computer answers, but this window cannot read it.");
    static inline const QString didNotStartText = QStringLiteral("Ostrel’s server did not start. Its log may say why.");
    static inline const QString missingText = QStringLiteral(
        "Ostrel is not running on this computer, and this copy of the app has no server inside it. Start one with “bun run "
        "app” in the Ostrel folder and this window connects by itself.");
    static inline const QString stoppingText = QStringLiteral("Ostrel’s server is stopping…");
    static inline const QString notRunningText = QStringLiteral("Ostrel’s server is not running on this computer.");

signals:
    void serverChanged();
    void stateChanged();
    void changed();

private:
    static QCoro::Task<> watch(QPointer<LocalServerNotice> self);
    static QCoro::Task<> turnOn(QPointer<LocalServerNotice> self);
    bool connectFailing() const;

    QPointer<LocalServerControl> m_server;
    QPointer<ScreenState> m_state;
    QList<QMetaObject::Connection> m_serverConnections;
    QList<QMetaObject::Connection> m_stateConnections;
    Pause m_pause;
    bool m_answering = false;
    std::optional<QString> m_log;
    QString m_error;
    bool m_watching = false;
};

} // namespace ostrel
