// Device keys in a real Secret Service (a gnome-keyring on a private session
// bus, see scripts/with-secret-service), and what happens without one.

#include <QJsonArray>
#include <QTest>

#include "platform/linux/SecretServiceStore.h"
#include "environments/Environments.h"
#include "pairing/DeviceKey.h"
#include "pairing/SecretStoreDeviceKeys.h"
#include "support/Await.h"
#include "support/EnvironmentsRig.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Each call makes a separate store object under the same service name, so a test can drop one and
// read through another.
std::unique_ptr<SecretStoreDeviceKeys> keychain()
{
    return std::make_unique<SecretStoreDeviceKeys>(
        std::make_shared<SecretServiceStore>(QString::fromLatin1(SecretStoreDeviceKeys::service)),
        LaunchGuard::Mode::Kind::normal);
}

// Only whether the variable is set counts, not its value. The tests that need a service and the
// one that needs none skip on opposite answers, so a single run never covers both.
bool hasSecretService()
{
    return qEnvironmentVariableIsSet("OSTREL_SECRET_SERVICE");
}

} // namespace

class TestSecretService : public QObject {
    Q_OBJECT

private slots:
    void keyOutlivesItsStore()
    {
        if (!hasSecretService())
            QSKIP("needs the Secret Service of scripts/with-secret-service");
        const auto key = DeviceKey::create();
        // The thumbprint doubles as the ID the key is saved under, so the restored key can be
        // checked against it below.
        const QString keyID = key->thumbprint();
        {
            auto keys = keychain();
            QCOMPARE(*awaitTask(keys->saveKey(keyID, key->storedBytes())), std::nullopt);
            // Saving the same key again replaces it.
            QCOMPARE(*awaitTask(keys->saveKey(keyID, key->storedBytes())), std::nullopt);
        }
        // Made after the first store is destroyed, so the key can't come from an object that still
        // holds it.
        auto keys = keychain();
        const auto loaded = awaitTask(keys->loadKey(keyID));
        // The awaited result and the key inside it can each be empty, so both are checked before
        // `**loaded` is read.
        QVERIFY(loaded && *loaded);
        QCOMPARE(**loaded, key->storedBytes());
        QCOMPARE(DeviceKey::restore(**loaded)->thumbprint(), keyID);
        QCOMPARE(*awaitTask(keys->loadKey(QStringLiteral("another-key"))), std::nullopt);
    }

    void removingThePairedEnvironmentDeletesItsKey()
    {
        if (!hasSecretService())
            QSKIP("needs the Secret Service of scripts/with-secret-service");
        auto keys = keychain();
        const auto key = DeviceKey::create();
        const QString keyID = key->thumbprint();
        QCOMPARE(*awaitTask(keys->saveKey(keyID, key->storedBytes())), std::nullopt);

        EnvironmentsRig rig;
        // The rig gets a plain pointer. `keys` keeps ownership and, declared before the rig,
        // outlives it.
        rig.keyStore = keys.get();
        const QUuid id = QUuid::createUuid();
        // The saved record must be in place before make(). Its ID is upper case without braces
        // while remove() gets a QUuid, so the match must not depend on how the ID is written.
        rig.keep({{"ostrel.environments",
                   QJsonArray{savedJson(id.toString(QUuid::WithoutBraces).toUpper(), "Studio", "https://studio.example.com",
                                        pairingJson(keyID, "https://studio.example.com"))}}});
        Environments& environments = rig.make();
        QCOMPARE(environments.count(), 1);
        environments.remove(id);

        // The secret store takes its jobs in order: this load comes after the delete.
        QCOMPARE(*awaitTask(keys->loadKey(keyID)), std::nullopt);
    }

    void withoutASecretServiceNothingIsKept()
    {
        if (hasSecretService())
            QSKIP("runs where no Secret Service answers");
        auto keys = keychain();
        const auto key = DeviceKey::create();
        QCOMPARE(*awaitTask(keys->saveKey(key->thumbprint(), key->storedBytes())),
                 std::optional<KeySaveFailure>(KeySaveFailure::notKept));
        QCOMPARE(*awaitTask(keys->loadKey(key->thumbprint())), std::nullopt);
        keys->deleteKey(key->thumbprint()); // never fails visibly
        // This goes below the key layer to see the store's own error. There must be an outcome,
        // and it must be a failure, before error() may be read.
        const auto written = awaitTask(SecretServiceStore(QStringLiteral("ostrel-test")).writeSecret("a", "b"));
        QVERIFY(written && !*written);
        QCOMPARE(written->error().message, QStringLiteral("No secret store answered on this computer."));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestSecretService)
#include "tst_secretservice.moc"
