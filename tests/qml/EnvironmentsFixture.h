#pragma once
// What the view tests make real environments with: each `make` gives a new
// Environments over its own preferences file, holding the servers given;
// `unreachableAddress` names a loopback port where nothing listens and
// `serverWithAgents` starts a fake server whose state lists agents by name.
// Everything made lives until the test program ends.

#include <memory>
#include <vector>

#include <QObject>
#include <QStringList>
#include <QVariantList>

#include "environments/Environments.h"
#include "support/EnvironmentsRig.h"
#include "support/FakeServer.h"

class EnvironmentsFixture : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // `saved` holds {name, url} maps, saved in that order; the first is selected.
    Q_INVOKABLE ostrel::Environments* make(const QVariantList& saved);
    Q_INVOKABLE QString unreachableAddress();
    Q_INVOKABLE QString serverWithAgents(const QStringList& names);
    // A fake manager of this computer's server, and a way to set its fields
    // ({state, phase, stuck, problem, stillStopping, canForceStop, needsRestart}).
    Q_INVOKABLE ostrel::LocalServerControl* makeLocalServer();
    Q_INVOKABLE void setLocalServer(ostrel::LocalServerControl* server, const QVariantMap& fields);
    // Where a test saves a picture for a person to look at: the build folder.
    Q_INVOKABLE QString screenshotPath(const QString& name) const;

private:
    std::vector<std::unique_ptr<ostrel::test::EnvironmentsRig>> m_rigs;
    std::vector<std::unique_ptr<ostrel::test::FakeServer>> m_servers;
    std::vector<std::unique_ptr<ostrel::test::FakeLocalServer>> m_localServers;
};
