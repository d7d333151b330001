#pragma once
// Environments made for a test: a preferences file of their own in a
// temporary folder (written before the environments read it), a scheduler
// that moves only when told, and the fakes of their neighbours.
//
//   EnvironmentsRig rig;
//   rig.keep({{"ostrel.serverURL", "studio.local:8800"}});
//   Environments& env = rig.make();
//   QCOMPARE(rig.file().value("ostrel.serverURL"), QJsonValue(QJsonValue::Undefined));

#include <memory>
#include <optional>

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include "environments/Environments.h"
#include "settings/Defaults.h"
#include "support/FakeEnvironmentServices.h"
#include "support/FakeScheduler.h"

namespace ostrel::test {

struct EnvironmentsRig {
    EnvironmentsRig();

    // Replaces the preferences file with these values.
    void keep(const QJsonObject& values);
    // The preferences file as it is on disk now; empty when there is none.
    QJsonObject file() const;
    QByteArray fileBytes() const;

    // (Re)makes the environments from the file, as a launch would. `arguments`
    // are launch arguments ("-key", "value"); a fixture launch pins `pinned`.
    Environments& make(QStringList arguments = {}, LaunchGuard::Mode::Kind mode = LaunchGuard::Mode::Kind::normal,
                       std::optional<QUrl> pinned = std::nullopt);

    QTemporaryDir folder;
    FakeScheduler scheduler;
    FakeDeviceKeys keys;
    DeviceKeyStore* keyStore = nullptr; // when set, the environments keep their keys here instead
    FakeLocalServer localServer;
    FakeBrokerLink broker;
    FakeProbe probe;
    QList<QUuid> notificationsOff;
    StoreNotifications* notifications = nullptr; // handed to every store when set
    Environments::ShortcutCheck checkShortcuts;
    Environments::SessionLookup sessions;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<Environments> environments;
};

// One saved environment's JSON.
QJsonObject savedJson(const QString& id, const QString& name, const QString& url,
                      std::optional<QJsonObject> pairing = std::nullopt);
QJsonObject pairingJson(const QString& keyID, const QString& origin);

} // namespace ostrel::test
