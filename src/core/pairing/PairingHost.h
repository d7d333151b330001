#pragma once
// PairingHost: the host side of pairing, on the computer whose server this
// app runs. It makes a pairing code, watches it once a second until a
// device claims it, holds the number both sides show, approves the claim
// once the owner confirms, and lists and removes paired devices. Every
// operation goes through a DeviceBroker; the server's API is never called.
//
// Made by the devices page, which keeps it while it is on screen. Main
// thread only. Its tasks hold it weakly: one still running when the host
// goes writes nothing (a code made meanwhile is still cancelled at the
// broker). At most one status watch runs; making a code, cancelling it and
// a finished pairing stop the one before.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include "model/PairingStatus.h"
#include "pairing/DeviceBroker.h"

namespace ostrel {

// Where pairing stands, with what each step shows.
struct PairingHostStep {
    enum class Kind { showing, comparing, confirming, paired, ended, idle, starting };

    Kind kind = Kind::idle;
    HostInvitation invitation; // showing
    PairingClaim claim;        // comparing, confirming
    QString text;              // paired: the device's label; ended: why

    static PairingHostStep idle() { return {}; }
    static PairingHostStep starting() { return {Kind::starting, {}, {}, {}}; }
    static PairingHostStep showing(HostInvitation invitation) { return {Kind::showing, std::move(invitation), {}, {}}; }
    static PairingHostStep comparing(PairingClaim claim) { return {Kind::comparing, {}, std::move(claim), {}}; }
    static PairingHostStep confirming(PairingClaim claim) { return {Kind::confirming, {}, std::move(claim), {}}; }
    static PairingHostStep paired(QString label) { return {Kind::paired, {}, {}, std::move(label)}; }
    static PairingHostStep ended(QString why) { return {Kind::ended, {}, {}, std::move(why)}; }

    bool operator==(const PairingHostStep&) const = default;
};

class PairingHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the devices page.")

public:
    using Pause = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
    using Step = PairingHostStep;

    static constexpr std::chrono::seconds pollInterval{1};
    // The fifth failed poll in a row ends the code.
    static constexpr int failedPollsAllowed = 4;

    static inline const QString notPairedText
        = QStringLiteral("Nothing was paired. Press “Pair device” to try again.");
    static inline const QString notRemovedText = QStringLiteral("Nothing was removed.");
    static inline const QString restartedText = QStringLiteral("The device started again, so the number changed.");
    static inline const QString stoppedPairingText = QStringLiteral("The device stopped pairing.");
    static inline const QString noLongerValidText = QStringLiteral("This code is no longer valid.");
    static inline const QString replacedText = QStringLiteral("Another code was made in place of this one.");
    static inline const QString expiredText = QStringLiteral("The code expired before a device was paired.");
    static inline const QString closedText
        = QStringLiteral("This code was tried too many times, so it no longer works.");
    static inline const QString stoppedAnsweringText
        = QStringLiteral("Ostrel’s server stopped answering. Make a new code to try again.");
    static inline const QString someDeviceText = QStringLiteral("The device");

    // `pause` waits between polls; by default a timer.
    explicit PairingHost(std::shared_ptr<DeviceBroker> broker, Pause pause = {}, QObject* parent = nullptr);
    ~PairingHost() override;

    const Step& step() const { return m_step; }
    // The page's Done and Dismiss.
    void setStep(Step step);
    // None until the first list arrives.
    const std::optional<QList<PairedDevice>>& devices() const { return m_devices; }
    const std::optional<QString>& removing() const { return m_removing; }
    const std::optional<QString>& problem() const { return m_problem; }
    void setProblem(std::optional<QString> problem);
    const std::optional<QString>& note() const { return m_note; }
    void setNote(std::optional<QString> note);
    bool unreachable() const { return m_unreachable; }
    // The code being shown or watched.
    const std::optional<QString>& invitation() const { return m_invitation; }
    bool watching() const { return m_watching; }

    // Each task ends when its whole operation has; the page need not wait.
    QCoro::Task<> refreshDevices();
    QCoro::Task<> startPairing();
    QCoro::Task<> cancelInvitation();
    QCoro::Task<> approve();
    QCoro::Task<> revoke(QString device);
    // Shows a failure: a cancelled confirmation as the note `fallback`, an
    // unanswered broker as `unreachable`, anything else as the problem.
    void report(const BrokerCallFailure& failure, const QString& fallback);

signals:
    void changed();

private:
    static QCoro::Task<> refresh(QPointer<PairingHost> self, std::shared_ptr<DeviceBroker> broker);
    static QCoro::Task<> watch(QPointer<PairingHost> self, std::shared_ptr<DeviceBroker> broker, Pause pause,
                               QString invitation, int generation);
    static bool watchGoesOn(const QPointer<PairingHost>& self, int generation);
    // Applies a status; true when it ended the code or paired the device.
    bool apply(const PairingStatus& status, const QString& invitation);
    void stopWatch();
    void finishPaired(const QString& label);
    void endCode(const QString& why);

    std::shared_ptr<DeviceBroker> m_broker;
    Pause m_pause;
    Step m_step;
    std::optional<QList<PairedDevice>> m_devices;
    std::optional<QString> m_removing;
    std::optional<QString> m_problem;
    std::optional<QString> m_note;
    bool m_unreachable = false;
    std::optional<QString> m_invitation;
    int m_watchGeneration = 0;
    bool m_watching = false;
};

} // namespace ostrel
