#pragma once
// What the agent sheet and usage sheet tests are made of: a real store on a
// fake server over 127.0.0.1 whose agents, tools, models, runtime and usage
// report the test describes, the requests the server got, and answers to
// script. Everything made lives until the test program ends.

#include <memory>
#include <vector>

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include "store/OstrelStore.h"
#include "support/FakeServer.h"
#include "support/StoreKit.h"

class AgentsFixture : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~AgentsFixture() override;

    // A started store on a new server with these agents ({id, name, kind,
    // config}), `lead` the lead and `installed` the tools found. The
    // server lists two models for every agent, reports a runtime with an
    // update, and accepts changes.
    Q_INVOKABLE ostrel::OstrelStore* connect(const QVariantList& agents, const QString& lead,
                                             const QVariantMap& installed);
    // The server's standing answer to a request from now on.
    Q_INVOKABLE void serve(ostrel::OstrelStore* store, const QString& method, const QString& path, int status,
                           const QString& body);
    // "METHOD target body" of each request the agent sheets sent (the
    // store's own reads left out).
    Q_INVOKABLE QStringList requests(ostrel::OstrelStore* store) const;
    // The server's state now has these tools; the store reads it again.
    Q_INVOKABLE void setInstalled(ostrel::OstrelStore* store, const QVariantMap& installed);
    // A usage report of four runtimes whose reset times lie ahead of now.
    Q_INVOKABLE QString usageReport() const;
    Q_INVOKABLE QString screenshotPath(const QString& name) const;

private:
    struct Served {
        std::unique_ptr<ostrel::test::FakeServer> server;
        std::unique_ptr<ostrel::test::StoreRig> rig;
        QJsonArray agents;
        QString lead;
    };
    Served* servedOf(ostrel::OstrelStore* store) const;
    static void routeState(Served& served, const QVariantMap& installed);

    std::vector<std::unique_ptr<Served>> m_served;
};
