#pragma once
// Fakes of what the environments are made with: the device key store, the
// manager of the server on this computer, the broker link, and a probe that
// answers at once. Each records what it was asked.

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <qcoro/qcorosignal.h>

#include "environments/Environments.h"
#include "store/Completion.h"
#include "platform/DeviceKeyStore.h"
#include "platform/BrokerLink.h"
#include "services/LocalServerControl.h"

namespace ostrel::test {

// Keeps keys in memory; `saveFailure` makes every save fail with it.
class FakeDeviceKeys final : public DeviceKeyStore {
public:
    QCoro::Task<std::optional<QByteArray>> loadKey(QString keyID) override
    {
        std::optional<QByteArray> found;
        if (kept.contains(keyID))
            found = kept.value(keyID);
        co_return found;
    }
    QCoro::Task<std::optional<KeySaveFailure>> saveKey(QString keyID, QByteArray stored) override
    {
        std::optional<KeySaveFailure> failure = saveFailure;
        if (!failure)
            kept.insert(keyID, stored);
        co_return failure;
    }
    void deleteKey(const QString& keyID) override
    {
        deleted.append(keyID);
        kept.remove(keyID);
    }

    QMap<QString, QByteArray> kept;
    QStringList deleted;
    std::optional<KeySaveFailure> saveFailure;
};

// A manager whose every field a test sets by hand; it records what it was
// asked and changes nothing by itself.
class FakeLocalServer final : public LocalServerControl {
    Q_OBJECT
public:
    using LocalServerControl::setCanForceStop;
    using LocalServerControl::setForcing;
    using LocalServerControl::setRestartQuestion;
    using LocalServerControl::setChanges;
    using LocalServerControl::setNeedsRestart;
    using LocalServerControl::setOnlyPort;
    using LocalServerControl::setPhase;
    using LocalServerControl::setProblem;
    using LocalServerControl::setRecovering;
    using LocalServerControl::setState;
    using LocalServerControl::setStillStopping;
    using LocalServerControl::setStuck;

    bool mayReplace() const override { return replaceable; }
    void startChecking(QUrl address) override { checking.append(address); }
    QCoro::Task<std::optional<OstrelError>> turnOn(QUrl address) override
    {
        turnedOn.append(address);
        std::optional<OstrelError> result = failure; // a copy: the fake may fail again
        co_return result;
    }
    QCoro::Task<> refreshState() override
    {
        ++refreshes;
        co_return;
    }
    void kickstart() override { ++kickstarts; }
    std::optional<QString> readLogTail(int lines) const override
    {
        if (!log)
            return std::nullopt;
        return log->split(u'\n').mid(std::max<qsizetype>(0, log->split(u'\n').size() - lines)).join(u'\n');
    }
    void showLog() override { ++logsShown; }
    QCoro::Task<bool> answers(QUrl) override { co_return answering; }
    QCoro::Task<> forceStop() override
    {
        ++forceStops;
        co_return;
    }
    QCoro::Task<std::optional<OstrelError>> turnOff() override
    {
        ++turnOffs;
        std::optional<OstrelError> result = stopFailure;
        co_return result;
    }
    // Without force: asks `question` (when the state is on), else a forced
    // restart that is recorded.
    QCoro::Task<bool> restart(bool force, QUrl address) override
    {
        restarts.append({force, address});
        if (force || state() != State::on)
            co_return true;
        setRestartQuestion(question);
        co_return false;
    }
    bool hasLogFile() const override { return logFile; }

    QList<QUrl> checking;
    QList<QUrl> turnedOn;
    bool replaceable = false;
    std::optional<OstrelError> failure;
    std::optional<QString> log;
    bool answering = false;
    int refreshes = 0;
    int kickstarts = 0;
    int logsShown = 0;
    int forceStops = 0;
    int turnOffs = 0;
    std::optional<OstrelError> stopFailure;
    RestartQuestion question = RestartQuestion::idle;
    QList<std::pair<bool, QUrl>> restarts;
    bool logFile = false;
};

// Answers every relayed call with `reply` (with `hold` set, calls wait for
// release()), and every authorisation with `failure`, or success when there
// is none.
class FakeBrokerLink final : public QObject, public BrokerLink {
    Q_OBJECT
public:
    QCoro::Task<Result<QJsonValue, QString>> call(QJsonObject request) override
    {
        requests.append(request);
        if (hold)
            co_await qCoro(this, &FakeBrokerLink::released);
        Result<QJsonValue, QString> result = reply; // a copy: later calls answer too
        co_return result;
    }
    QCoro::Task<Result<QJsonValue, BrokerCallFailure>> send(QJsonObject request) override
    {
        auto answer = co_await call(std::move(request));
        if (!answer) {
            BrokerCallFailure failure{answer.error(), false, false};
            co_return failure;
        }
        QJsonValue value = answer.value();
        co_return value;
    }
    QCoro::Task<Result<BrokerDone, BrokerCallFailure>> authorize(QMap<QString, QString> action) override
    {
        actions.append(action);
        if (failure) {
            BrokerCallFailure f = *failure;
            co_return f;
        }
        co_return BrokerDone{};
    }
    void release() { emit released(); }

    QList<QJsonObject> requests;
    Result<QJsonValue, QString> reply = QStringLiteral("Ostrel’s server on this computer did not answer.");
    bool hold = false;
    std::optional<BrokerCallFailure> failure;
    QList<QMap<QString, QString>> actions;

signals:
    void released();
};

// A probe that answers at once: a server's state, or the failure given.
struct FakeProbe {
    QList<QUrl> asked;
    std::optional<OstrelError> failure;
    // When set, every answer waits until it is completed.
    std::shared_ptr<Completion> gate;

    Environments::Probe function()
    {
        return [this](QUrl url) { return answer(this, url); };
    }

private:
    static QCoro::Task<Result<AppInfo, OstrelError>> answer(FakeProbe* self, QUrl url)
    {
        self->asked.append(url);
        if (std::shared_ptr<Completion> gate = self->gate)
            co_await *gate;
        if (self->failure) {
            OstrelError failure = *self->failure;
            co_return failure;
        }
        co_return AppInfo{};
    }
};

} // namespace ostrel::test
