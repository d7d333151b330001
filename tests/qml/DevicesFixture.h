#pragma once
// The Devices page in view tests: a pairing host over a scripted broker,
// whose devices, code and statuses the test sets, with its polls passed by
// hand; and zbarimg reading a saved picture.

#include <memory>

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "pairing/PairingHost.h"
#include "support/FakeDeviceBroker.h"

class DevicesFixture : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~DevicesFixture() override;

    // A new host; the one before goes.
    Q_INVOKABLE ostrel::PairingHost* makeHost();
    // [{id, label, platform, enrolledAt, lastUsedAt, revokedAt}]
    Q_INVOKABLE void setDevices(const QVariantList& devices);
    Q_INVOKABLE void setCode(const QString& text, const QString& expiresAt);
    // The next poll answers "claimed" with this claim ({id, label, platform, code}).
    Q_INVOKABLE void claim(const QVariantMap& claim);
    // One pause passes and its poll is answered.
    Q_INVOKABLE void poll();
    Q_INVOKABLE QStringList calls() const;
    // What zbarimg reads in the picture, as it printed it.
    Q_INVOKABLE QString scan(const QString& path) const;

private:
    void end();

    std::shared_ptr<ostrel::test::FakeDeviceBroker> m_broker;
    ostrel::test::ManualPause m_pause;
    std::unique_ptr<ostrel::PairingHost> m_host;
};
