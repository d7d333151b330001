#pragma once
// What store tests are made of: fakes of the store's neighbours, a store
// with its own preferences file and a scheduler that moves only when told,
// and builders of the JSON a server sends.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include "model/ServerState.h"
#include "settings/Defaults.h"
#include "store/AgentOperations.h"
#include "store/ChatComposer.h"
#include "store/LookOrders.h"
#include "store/OstrelStore.h"
#include "store/ServerDataOperations.h"
#include "store/StoreChats.h"
#include "store/StoreDispatcher.h"
#include "store/StoreServer.h"
#include "store/StoreServices.h"
#include "support/FakeScheduler.h"
#include "model/LookRequest.h"

namespace ostrel::test {

// Records what the store asks of its neighbours.
class FakeNeighbours final : public HostedFolderSource, public StoreNotifications, public LookMaker {
public:
    // HostedFolderSource
    void forgetAnswer() override { ++forgotten; }
    bool hasAnswerFor(const EnvironmentMoment& moment) const override { return answerFor == moment; }
    void refresh() override { ++hostedRefreshes; }
    // StoreNotifications
    void withdrawQuestions(const QString&, const QList<Agent>&) override { ++withdrawals; }
    void post(const ServerNotice& notice, const QString&) override { notices.append(notice.title); }
    void pingPresence() override { ++presencePings; }
    // LookMaker
    void start(const LookRequest& request, LookOrder order) override
    {
        looksStarted.append(request.id);
        lookOrders.append(std::move(order));
    }
    void cancel(const QString& id) override { looksCancelled.append(id); }

    std::optional<EnvironmentMoment> answerFor;
    int forgotten = 0;
    int hostedRefreshes = 0;
    int withdrawals = 0;
    int presencePings = 0;
    QStringList notices;
    QStringList looksStarted;
    QList<LookOrder> lookOrders;
    QStringList looksCancelled;
};

// A store with fakes around it and a preferences file of its own.
struct StoreRig {
    explicit StoreRig(std::optional<QUrl> url, QString scope = {},
                      std::optional<LaunchGuard::Mode::Kind> mode = LaunchGuard::Mode::Kind::normal,
                      std::shared_ptr<DeviceSession> device = {});

    QTemporaryDir folder;
    std::unique_ptr<Defaults> defaults;
    FakeScheduler scheduler;
    FakeNeighbours neighbours;
    std::unique_ptr<OstrelStore> store;

    // Makes the store (again, dropping the old one) over the same preferences.
    void remake(std::optional<QUrl> url, QString scope = {},
                std::optional<LaunchGuard::Mode::Kind> mode = LaunchGuard::Mode::Kind::normal,
                std::shared_ptr<DeviceSession> device = {});
    // Makes the store again with the same address and these neighbours
    // added to its services (a broker, a renderer, replacement reads...).
    StoreRig& with(const std::function<void(OstrelStore::Services&)>& add);

private:
    std::function<void(OstrelStore::Services&)> m_added;
    std::optional<QUrl> m_url;
    QString m_scope;
    std::optional<LaunchGuard::Mode::Kind> m_mode;
    std::shared_ptr<DeviceSession> m_device;
};

// Runs a task to its end while the event loop turns; false when it did not
// end within the limit.
bool awaitDone(QCoro::Task<>&& task, std::chrono::milliseconds limit = std::chrono::seconds(10));

// ---- JSON the server sends ------------------------------------------------

QJsonObject agentJson(const QString& id, const QString& name = {}, const QString& state = QStringLiteral("idle"));
QJsonObject messageJson(const QString& id, const QString& agentId, qint64 seq, const QString& text,
                        const QString& role = QStringLiteral("agent"), const QString& status = QStringLiteral("done"));
// A state document with these agents and lead; `extra` keys are laid over it.
QJsonObject stateJson(const QStringList& agentIds, std::optional<QString> lead = std::nullopt,
                      const QJsonObject& extra = {});
QJsonObject pageJson(const QList<QJsonObject>& messages, bool more = false, std::optional<qint64> event = std::nullopt);
QByteArray bytes(const QJsonObject& object);
// An event as the stream hands it to the store.
ServerEvent serverEvent(const QString& name, const QJsonObject& data, std::optional<qint64> id = std::nullopt);

// The agent most store tests talk to, and the path of its messages.
inline const QString kAgent = QStringLiteral("a1");
inline const QByteArray kMessages = "/api/agents/a1/messages";

AppInfo appInfo(const QJsonObject& state);

} // namespace ostrel::test
