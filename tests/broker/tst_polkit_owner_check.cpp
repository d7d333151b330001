// The owner's confirmation through polkit, against a stand-in authority on a
// private bus that takes the place of the system bus.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTest>

#include <unistd.h>

#include "BrokerTestSupport.h"
#include "broker/PolkitOwnerCheck.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Answers CheckAuthorization as told and keeps every call.
class FakeAuthority : public QDBusVirtualObject {
public:
    // The description stays empty: a virtual object takes its calls through handleMessage(),
    // whatever the introspection data says.
    QString introspect(const QString&) const override { return {}; }

    // Records the message before choosing the answer, so calls that get an error are kept too.
    // Returning true tells QtDBus the message has been dealt with; otherwise it would go on to
    // answer the call itself.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        calls << message;
        if (!errorName.isEmpty()) {
            connection.send(message.createErrorReply(errorName, QStringLiteral("Action is not registered.")));
            return true;
        }
        // CheckAuthorization returns one structure, not three separate values, hence the explicit
        // begin and end. Its members are the authorised flag, the challenge flag (always false
        // here) and the string map of details.
        QDBusArgument result;
        result.beginStructure();
        result << authorized << false << details;
        result.endStructure();
        connection.send(message.createReply(QVariant::fromValue(result)));
        return true;
    }

    QList<QDBusMessage> calls;
    // When set, the reply is this D-Bus error, and authorized and details play no part.
    QString errorName;
    bool authorized = false;
    QMap<QString, QString> details;
};

} // namespace

// One bus and one authority serve all rows of answers(), which sets the authority's fields afresh
// for each row.
class PolkitOwnerCheckTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void answers_data();
    void answers();

private:
    QProcess m_daemon;
    FakeAuthority m_authority;
};

void PolkitOwnerCheckTest::initTestCase()
{
    // --print-address=1 writes the bus address to standard output, where QProcess can read it.
    // --nofork keeps the daemon as our direct child, so that kill() in cleanupTestCase() ends it.
    m_daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    QVERIFY(m_daemon.waitForReadyRead(brokerWaitMs));
    const QByteArray address = m_daemon.readLine().trimmed();
    QVERIFY(!address.isEmpty());
    // Read when the check first reaches for the system bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);

    // The authority gets a named connection of its own. Its object is registered before the
    // service name is claimed, so whoever finds the name also finds the object.
    QDBusConnection authority = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("authority"));
    QVERIFY(authority.isConnected());
    QVERIFY(authority.registerVirtualObject(QStringLiteral("/org/freedesktop/PolicyKit1/Authority"), &m_authority));
    QVERIFY(authority.registerService(QStringLiteral("org.freedesktop.PolicyKit1")));
}

void PolkitOwnerCheckTest::cleanupTestCase()
{
    // The connection is closed while its bus still runs; only then is the daemon killed and waited
    // for.
    QDBusConnection::disconnectFromBus(QStringLiteral("authority"));
    m_daemon.kill();
    m_daemon.waitForFinished();
}

void PolkitOwnerCheckTest::answers_data()
{
    QTest::addColumn<QString>("errorName");  // empty: polkit answers
    QTest::addColumn<bool>("authorized");
    QTest::addColumn<bool>("dismissed");
    QTest::addColumn<QString>("failure");  // empty: confirmed
    QTest::addColumn<bool>("canceled");

    QTest::newRow("authenticated") << QString() << true << false << QString() << false;
    QTest::newRow("prompt dismissed") << QString() << false << true << "Canceled." << true;
    QTest::newRow("not authorised") << QString() << false << false << "Not confirmed." << false;
    // Both error rows send the same error text. For a cancelled check it gives way to the plain
    // "Canceled."; for other failures it is appended to "Not confirmed:".
    QTest::newRow("check cancelled") << "org.freedesktop.PolicyKit1.Error.Cancelled" << false << false
                                     << "Canceled." << true;
    QTest::newRow("polkit failed") << "org.freedesktop.PolicyKit1.Error.Failed" << false << false
                                   << "Not confirmed: Action is not registered." << false;
}

void PolkitOwnerCheckTest::answers()
{
    QFETCH(QString, errorName);
    QFETCH(bool, authorized);
    QFETCH(bool, dismissed);
    QFETCH(QString, failure);
    QFETCH(bool, canceled);

    // Dropping the calls of earlier rows lets the size check below count this row alone.
    m_authority.calls.clear();
    m_authority.errorName = errorName;
    m_authority.authorized = authorized;
    m_authority.details.clear();
    if (dismissed)
        m_authority.details.insert(QStringLiteral("polkit.dismissed"), QStringLiteral("true"));

    PolkitOwnerCheck check;
    // Two optionals are nested here: the outer one says whether an answer has come, the inner one
    // is empty when the owner confirmed. Hence has_value() on the slot and the double dereference
    // further down.
    auto answer = makeSlot<std::optional<BrokerFailure>>();
    check.confirm(QStringLiteral("Remove “Phone”?"), Caller{::getpid(), ::getuid()},
                  [answer](std::optional<BrokerFailure> f) { *answer = f; });
    // The authority lives in this same process, so the wait has to keep the event loop running for
    // it to answer at all.
    QTRY_VERIFY_WITH_TIMEOUT(answer->has_value(), brokerWaitMs);
    const std::optional<BrokerFailure> expected =
        failure.isEmpty() ? std::nullopt : std::optional(BrokerFailure{failure, canceled});
    QCOMPARE(**answer, expected);

    // The calling app's process is the subject; interaction is allowed; no
    // details (polkit refuses them from unprivileged callers).
    QCOMPARE(m_authority.calls.size(), 1);
    const QDBusMessage call = m_authority.calls.constFirst();
    QCOMPARE(call.member(), QStringLiteral("CheckAuthorization"));
    QCOMPARE(call.signature(), QStringLiteral("(sa{sv})sa{ss}us"));
    const QList<QVariant> arguments = call.arguments();
    QString kind;
    QVariantMap subject;
    // QtDBus hands over a structure as a QDBusArgument that is still to be unpacked, in the order
    // of the signature: first the kind, then the map.
    const QDBusArgument subjectArgument = qvariant_cast<QDBusArgument>(arguments[0]);
    subjectArgument.beginStructure();
    subjectArgument >> kind >> subject;
    subjectArgument.endStructure();
    QCOMPARE(kind, QStringLiteral("unix-process"));
    QCOMPARE(subject.value("pid").value<quint32>(), quint32(::getpid()));
    QCOMPARE(subject.value("uid").value<qint32>(), qint32(::getuid()));
    // A process id can be reused, so polkit also wants the start time. It was not passed in above;
    // the check has to find it by itself.
    QVERIFY(subject.value("start-time").value<quint64>() > 0);
    QCOMPARE(arguments[1].toString(), QStringLiteral("com.tryostrel.ostrel.owner"));
    QCOMPARE(arguments[3].value<quint32>(), 1u);
}

OSTREL_TEST_GUILESS_MAIN(PolkitOwnerCheckTest)
#include "tst_polkit_owner_check.moc"
