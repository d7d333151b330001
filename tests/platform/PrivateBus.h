#pragma once
// A session bus of the test's own: a dbus-daemon started for the test and
// ended with it, so fake desktop services never meet the user's.

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTest>

namespace ostrel::test {

class PrivateBus {
public:
    bool start()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                        QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted() || !QTest::qWaitFor([this] { return m_daemon.canReadLine(); }, 10000))
            return false;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return !m_address.isEmpty();
    }
    ~PrivateBus()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
    QDBusConnection connect(const QString& name) { return QDBusConnection::connectToBus(m_address, name); }
    // The connection that owns org.freedesktop.systemd1, made once.
    QDBusConnection systemd()
    {
        QDBusConnection bus = connect(QStringLiteral("systemd"));
        bus.registerService(QStringLiteral("org.freedesktop.systemd1"));
        return bus;
    }

private:
    QProcess m_daemon;
    QString m_address;
};

} // namespace ostrel::test
