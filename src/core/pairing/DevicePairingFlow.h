#pragma once
// The device side of pairing, from a pasted code to a paired environment:
// reads the code, takes the device's name, claims the code with a new device
// key, shows the number to compare while it waits for the owner's approval,
// signs in once, keeps the key and hands the finished pairing to its owner.
//
// Made by the pair-device sheet (one per sheet); main thread. Its running work
// is one task at a time, stopped by leave() (the sheet calls it when it goes):
// a stopped task changes nothing, and a claim the server still holds is
// cancelled there. The key is saved only after approval and sign-in, and
// deleted again when the environments cannot take the pairing. The services
// must outlive the flow; the claim's cancel request may outlive it.

#include <chrono>
#include <functional>
#include <optional>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include "api/OstrelError.h"
#include "pairing/DeviceKey.h"
#include "model/DevicePairing.h"
#include "pairing/PairingClient.h"
#include "pairing/PairingInvitation.h"

namespace ostrel {

class DeviceKeyStore;

class DevicePairingFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the pair-device sheet")
    Q_PROPERTY(Step step READ step NOTIFY stepChanged)
    Q_PROPERTY(QString problem READ problem WRITE setProblem NOTIFY problemChanged)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(QString platform READ platform CONSTANT)
    Q_PROPERTY(bool unfinished READ hasUnfinished NOTIFY stepChanged)
    Q_PROPERTY(QString failure READ failure NOTIFY stepChanged)

public:
    enum class Step { Reading, Naming, Claiming, Comparing, Finishing, Failed, Done };
    Q_ENUM(Step)

    using Allow = std::function<QCoro::Task<std::optional<OstrelError>>(QUrl)>;
    using Paired = std::function<std::optional<OstrelError>(const DevicePairing&)>;
    using Pause = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    struct Services {
        Allow allow;   // before anything is sent: the server may be used
        Paired paired; // takes the finished pairing
        DeviceKeyStore* keys = nullptr;
        PairingClient::Send send = PairingNetwork::connection();
        Pause pause = timerPause;
        PairingClient::Clock now = PairingClient::systemClock();
    };

    static constexpr qsizetype longestLabel = 60;
    // How long after its expiry a code is still read.
    static constexpr double expiryGrace = 300;
    static constexpr int finishAttempts = 5;
    static constexpr std::chrono::seconds pollInterval{1};
    static constexpr std::chrono::seconds finishInterval{2};

    DevicePairingFlow(Services services, QString label, QObject* parent = nullptr);
    ~DevicePairingFlow() override;

    Step step() const { return m_step; }
    QString problem() const { return m_problem; }
    void setProblem(const QString& problem);
    QString label() const { return m_label; }
    void setLabel(const QString& label);
    QString platform() const { return QStringLiteral("Linux"); }
    bool hasUnfinished() const { return m_unfinished.has_value(); }

    // The step's payload: the code read (naming), the number and the claim's
    // end on this device's clock (comparing), the sentence (failed).
    const std::optional<PairingInvitation>& invitation() const { return m_invitation; }
    QString code() const { return m_code; }
    double until() const { return m_until; }
    QString failure() const { return m_failure; }

    // In the reading step: the code and this device's time in seconds since 1970.
    void read(const QString& text, double now);
    Q_INVOKABLE void read(const QString& text);
    // In the naming step: claims the code under the label.
    Q_INVOKABLE void claim();
    // Stops what runs and gives up a claim the server holds.
    Q_INVOKABLE void leave();
    // After a finishing failure that may pass: signs in again.
    Q_INVOKABLE void retryFinishing();
    // Leaves, clears the problem and waits for a new code.
    Q_INVOKABLE void startOver();

    // A sleep on a timer.
    static QCoro::Task<> timerPause(std::chrono::milliseconds duration);

signals:
    void stepChanged();
    void problemChanged();
    void labelChanged();

private:
    struct Held {
        PairingClient client;
        QString claimID;
    };
    struct Unfinished {
        PairingClient client;
        DeviceKey key;
    };
    enum class Approval { approved, ended, stopped };

    void setStep(Step step);
    bool stopped(quint64 run) const { return run != m_run; }
    QCoro::Task<> runClaim(PairingInvitation invitation, QString name);
    QCoro::Task<Result<Approval, OstrelError>> awaitApproval(quint64 run, PairingClient client, QString claimID,
                                                             double until);
    QCoro::Task<> finish(PairingClient client, DeviceKey key);
    void fail(const OstrelError& error, const QUrl& address);
    void failWith(const QString& sentence);
    static void cancelClaim(Held held);

    Services m_services;
    Step m_step = Step::Reading;
    QString m_problem;
    QString m_label;
    std::optional<PairingInvitation> m_invitation;
    QString m_code;
    double m_until = 0;
    QString m_failure;
    quint64 m_run = 0; // a new number stops the running task
    std::optional<Held> m_leaving;
    std::optional<Unfinished> m_unfinished;
};

} // namespace ostrel
