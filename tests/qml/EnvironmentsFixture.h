#pragma once
// What the view tests make real environments with: each `make` gives a new
// Environments over its own preferences file, holding the servers given;
// `unreachableAddress` names a loopback port where nothing listens and
// `serverWithAgents` starts a fake server whose state lists agents by name;
// `serverWithRoster` one whose agents have states and a lead, and which
// answers chat loads, clears and order saves. Everything made lives until the
// test program ends.

#include <memory>
#include <vector>

#include <QObject>
#include <QStringList>
#include <QVariantList>

#include "environments/Environments.h"
#include "updates/AppUpdater.h"
#include "support/EnvironmentsRig.h"
#include "support/FakeServer.h"
#include "support/PairingServerKit.h"

class EnvironmentsFixture : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // `saved` holds {name, url} maps, saved in that order; the first is selected.
    Q_INVOKABLE ostrel::Environments* make(const QVariantList& saved);
    Q_INVOKABLE QString unreachableAddress();
    Q_INVOKABLE QString serverWithAgents(const QStringList& names);
    // A server without agents whose settings have `settings` laid over the
    // defaults; a settings change answers after `saveDelayMs` with the change applied.
    Q_INVOKABLE QString serverWithSettings(const QVariantMap& settings, int saveDelayMs);
    // A pairing code of a new fake server that these environments accept and
    // that keeps the claim waiting until answerPairing() gives its state
    // ("approved", "expired", "cancelled").
    Q_INVOKABLE QString pairingCode(ostrel::Environments* environments);
    Q_INVOKABLE void answerPairing(const QString& state);
    // `agents` holds {id, name, state} maps, and a `runsOn` map where one is
    // given; the server's address.
    Q_INVOKABLE QString serverWithRoster(const QVariantList& agents, const QString& lead);
    // A server with two agents: Ada (a1), whose chat holds `count` messages
    // (seq 1 … count; the texts of seqs in `needles` say "needle"), answering
    // the first load with the newest `firstPage` and pages before or since a
    // seq, and the connector agent Notes (a2, address `mcpUrl` unless empty)
    // with an empty chat. Searches answer with the messages holding the query
    // unless `searchFails`.
    Q_INVOKABLE QString serverWithChat(int count, int firstPage, const QVariantList& needles, const QString& mcpUrl,
                                       bool searchFails);
    // The server at `address` answers GET `path` with a 320 by 200 PNG when
    // `status` is 200, else with that status, after `delayMs`.
    Q_INVOKABLE void servePicture(const QString& address, const QString& path, int status, int delayMs);
    // Answers GET `path` of the server at `address` with `json`.
    Q_INVOKABLE void serveJson(const QString& address, const QString& path, const QVariantMap& json);
    // The next GET `path` of the server at `address` is never answered.
    Q_INVOKABLE void hangNext(const QString& address, const QString& path);
    // Sends an event to every stream of the server at `address`.
    Q_INVOKABLE void pushEvent(const QString& address, const QString& name, const QVariantMap& data);
    // The same barrier FakeServer gives: what was sent before has arrived.
    Q_INVOKABLE bool barrier(const QString& address);
    // What the server at `address` was asked: {method, target, body} maps in order.
    Q_INVOKABLE QVariantList requests(const QString& address) const;
    // Cuts the event streams of the server at `address`.
    Q_INVOKABLE void cutStreams(const QString& address);
    // Moves the clock of every environments made here on.
    Q_INVOKABLE void advance(int milliseconds);
    // A fake manager of this computer's server, and a way to set its fields
    // ({state, phase, stuck, problem, stillStopping, canForceStop, needsRestart}).
    // Answers `method` requests to `path` with `json`.
    Q_INVOKABLE void routeJson(const QString& address, const QString& method, const QString& path,
                               const QVariantMap& json);
    Q_INVOKABLE ostrel::LocalServerControl* makeLocalServer();
    Q_INVOKABLE void setLocalServer(ostrel::LocalServerControl* server, const QVariantMap& fields);
    // The app updater found `version` (empty: found nothing).
    Q_INVOKABLE void offerAppUpdate(ostrel::AppUpdater* updater, const QString& version);
    // The server of `store` reports an update to `latest`.
    Q_INVOKABLE void offerServerUpdate(ostrel::OstrelStore* store, const QString& latest);
    // Where a test saves a picture for a person to look at: the build folder.
    Q_INVOKABLE QString screenshotPath(const QString& name) const;

private:
    ostrel::test::FakeServer* serverAt(const QString& address) const;

    std::vector<std::unique_ptr<ostrel::test::EnvironmentsRig>> m_rigs;
    std::vector<std::unique_ptr<ostrel::test::FakeServer>> m_servers;
    std::vector<std::unique_ptr<ostrel::test::PairingServerKit>> m_pairing;
    std::vector<std::unique_ptr<ostrel::test::FakeLocalServer>> m_localServers;
};
