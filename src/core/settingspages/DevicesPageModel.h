#pragma once
// DevicesPageModel: the Devices settings page. On the computer whose own
// server the window shows (the environments' local address exactly), it
// makes pairing codes, shows the number to compare, approves and removes
// devices through a PairingHost, and lists the paired devices and those
// removed in the last 30 days; anywhere else it shows one note. Every text
// and enabled state of the page is decided here; the view lays it out.
//
// It copies the code with the concealed copy and, once the step leaves the
// shown code, empties the clipboard only while it still holds that copy.
// After the local server was registered again it re-checks an unanswered
// broker up to 15 times, 2 seconds apart.
//
// Made by the page for as long as it is on screen, with a host of its own
// unless one is given. Main thread.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "common/Following.h"
#include "model/TimeTexts.h"
#include "pairing/PairingHost.h"

namespace ostrel {

class Environments;
class LocalServerControl;

// What the "Pair device" section explains while the broker does not answer.
struct DevicesUnreachableTexts {
    QString explanation;
    bool restartShown = false;   // the restart button
    bool checkAgainEnabled = true;
    bool operator==(const DevicesUnreachableTexts&) const = default;
};

class DevicesPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("environments/Environments.h")
    Q_PROPERTY(ostrel::Environments* environments READ environments WRITE setEnvironments NOTIFY environmentsChanged)
    // Given by a test; the page otherwise makes its own.
    Q_PROPERTY(ostrel::PairingHost* host READ host WRITE setHost NOTIFY environmentsChanged)
    Q_PROPERTY(bool local READ local NOTIFY changed)
    Q_PROPERTY(QString elsewhereText READ elsewhereText CONSTANT)
    Q_PROPERTY(bool unreachable READ unreachable NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(QString serverProblem READ serverProblem NOTIFY changed)
    Q_PROPERTY(bool restartShown READ restartShown NOTIFY changed)
    Q_PROPERTY(bool checkAgainEnabled READ checkAgainEnabled NOTIFY changed)
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(QString claimText READ claimText NOTIFY changed)
    Q_PROPERTY(QString numberText READ numberText NOTIFY changed)
    Q_PROPERTY(QString numberSpoken READ numberSpoken NOTIFY changed)
    Q_PROPERTY(QString pairedText READ pairedText NOTIFY changed)
    Q_PROPERTY(QString endedText READ endedText NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(QString code READ code NOTIFY changed)
    Q_PROPERTY(QString countdown READ countdown NOTIFY countdownChanged)
    Q_PROPERTY(QString copyTitle READ copyTitle NOTIFY changed)
    Q_PROPERTY(bool devicesShown READ devicesShown NOTIFY changed)
    Q_PROPERTY(QVariantList pairedRows READ pairedRows NOTIFY changed)
    Q_PROPERTY(QVariantList removedRows READ removedRows NOTIFY changed)
    Q_PROPERTY(bool confirmOpen READ confirmOpen NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)

public:
    // The host's steps, in the order QML compares them.
    enum Step { Showing, Comparing, Confirming, Paired, Ended, Idle, Starting };
    Q_ENUM(Step)

    using Pause = PairingHost::Pause;
    using Clock = std::function<QDateTime()>;

    static constexpr int recheckPasses = 15;
    static constexpr std::chrono::seconds recheckInterval{2};
    static constexpr qint64 removedWindowSeconds = 2592000;

    static inline const QString elsewhere
        = QStringLiteral("Devices are paired on the computer Ostrel runs on, in its own Settings.");
    static inline const QString restartingText
        = QStringLiteral("Ostrel’s server is restarting, to be ready for pairing…");
    static inline const QString mustRestartText
        = QStringLiteral("Ostrel’s server has to restart before you can pair a device.");
    static inline const QString startedByAppText = QStringLiteral(
        "Pairing needs Ostrel’s server to be started by this app. Turn on “Run Ostrel’s server on this computer” in "
        "Settings under Server.");

    explicit DevicesPageModel(QObject* parent = nullptr);
    ~DevicesPageModel() override;

    // Before the page appears (tests): a host, a server, the re-checks'
    // pause, the clock and the calendar. Otherwise a host over the
    // environments' broker, their local server, timers and this device's
    // calendar.
    void setHost(PairingHost* host);
    void setServer(LocalServerControl* server);
    void setPause(Pause pause) { m_pause = std::move(pause); }
    void setClock(Clock now) { m_now = std::move(now); }
    void setCalendar(CalendarSettings calendar) { m_calendar = std::move(calendar); }

    Environments* environments() const { return m_environments; }
    void setEnvironments(Environments* environments);
    PairingHost* host() const { return m_host; }

    bool local() const;
    QString elsewhereText() const { return elsewhere; }
    bool unreachable() const;
    QString explanation() const { return unreachableTexts().explanation; }
    QString serverProblem() const;
    bool restartShown() const { return unreachableTexts().restartShown; }
    bool checkAgainEnabled() const { return unreachableTexts().checkAgainEnabled; }
    int step() const;
    QString claimText() const;
    QString numberText() const;
    QString numberSpoken() const;
    QString pairedText() const;
    QString endedText() const;
    QString problem() const;
    QString note() const;
    QString code() const;
    QString countdown() const { return m_countdown; }
    QString copyTitle() const;
    bool devicesShown() const;
    QVariantList pairedRows() const;
    QVariantList removedRows() const;
    bool confirmOpen() const { return m_removing.has_value(); }
    QString confirmTitle() const;
    std::optional<int> copied() const { return m_copied; }

    DevicesUnreachableTexts unreachableTexts() const;

    // ---- rules ---------------------------------------------------------------
    static QString symbolName(const QString& platform);
    static DevicesUnreachableTexts unreachableTexts(bool restarting, bool mayReplace, bool on);
    // Removed less than 30 days before `now`; never for an unreadable date.
    static bool recentlyRemoved(const PairedDevice& device, const QDateTime& now);
    static QString detail(const PairedDevice& device, const QDateTime& now, const CalendarSettings& calendar);
    static QString lastUsedText(const std::optional<QString>& lastUsedAt, const QDateTime& now,
                                const CalendarSettings& calendar);

    // ---- what the page does --------------------------------------------------
    // The page is on screen: the first refresh and the re-checks.
    Q_INVOKABLE void appear();
    // The page went: any open code is cancelled.
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void startPairing();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void approve();
    // "Done" and "Dismiss".
    Q_INVOKABLE void done();
    Q_INVOKABLE void copyCode();
    Q_INVOKABLE void checkAgain();
    // "Remove…" on a row: asks for confirmation.
    Q_INVOKABLE void askRemove(const QString& id);
    Q_INVOKABLE void dismissRemove();
    // "Remove device" in the confirmation.
    Q_INVOKABLE void confirmRemove();

signals:
    void environmentsChanged();
    void changed();
    void countdownChanged();

private:
    void ensureHost();
    void hostChanged();
    void serverChanged();
    void tick();
    void recheck();
    static QCoro::Task<> recheckRun(QPointer<DevicesPageModel> self, int run);
    QDateTime now() const;
    QVariantMap row(const PairedDevice& device) const;

    QPointer<Environments> m_environments;
    Connections m_environmentConnections;
    QPointer<PairingHost> m_host;
    QPointer<LocalServerControl> m_server;
    Connections m_serverConnections;
    Pause m_pause;
    Clock m_now;
    CalendarSettings m_calendar = CalendarSettings::current();
    PairingHostStep m_lastStep;
    std::optional<PairedDevice> m_removing;
    std::optional<int> m_copied;
    int m_lastChanges = 0;
    int m_recheckRun = 0;
    bool m_shown = false;
    QString m_countdown;
    QTimer m_ticker;
};

} // namespace ostrel
