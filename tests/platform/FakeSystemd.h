/*
 * Answers D-Bus method calls as a user manager would, out of plain fields the test sets and reads.
 * serve() registers the object for the whole systemd path tree, after which handleMessage()
 * receives calls to the manager and to the unit beneath it. Enabling, disabling, starting and
 * stopping change fileState and active, and later Get, GetUnitFileState and GetUnit calls report
 * from those same fields.
 */
#pragma once
// A stand-in for systemd's user manager on a private session bus: the few
// Manager methods the login item calls, and the unit's ActiveState and
// MainPID. It knows the unit once its file is in `unitFolder` (read at
// Reload) or when `installed` is set, records every call, and fails the next
// `failEnables` EnableUnitFiles calls.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <memory>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include "PrivateBus.h"

namespace ostrel::test {

class FakeSystemd final : public QDBusVirtualObject {
public:
    static inline const QString unit = QStringLiteral("com.tryostrel.ostrel.server.service");
    // A D-Bus object path allows only letters, digits, underscores and slashes, so each dot of the
    // unit name is written as _2e, its hex code.
    static inline const QString unitPath
        = QStringLiteral("/org/freedesktop/systemd1/unit/com_2etryostrel_2eostrel_2eserver_2eservice");

    QString unitFolder;
    bool installed = false;
    QString fileState = QStringLiteral("disabled");
    bool active = false;
    // Reported as MainPID only while `active` is set; an inactive unit answers 0 whatever is
    // stored here.
    uint mainPid = 0;
    int failEnables = 0;
    QStringList calls; // method names, in order

    // Looks at the disk on each call and caches nothing, so a unit file written or deleted counts
    // from the next message on.
    bool known() const { return installed || (!unitFolder.isEmpty() && QFile::exists(unitFolder + u'/' + unit)); }
    int count(const QString& method) const { return int(calls.count(method)); }

    // Serves on `bus`, which owns the name org.freedesktop.systemd1, until
    // it is destroyed.
    bool serve(QDBusConnection bus)
    {
        // Kept so that the destructor can unregister; it stays null if serve() was never called.
        m_bus = std::make_unique<QDBusConnection>(bus);
        // SubPath also routes calls for unitPath, which lies below this path, to handleMessage().
        return bus.registerVirtualObject(QStringLiteral("/org/freedesktop/systemd1"), this, QDBusConnection::SubPath);
    }
    ~FakeSystemd() override
    {
        if (m_bus)
            m_bus->unregisterObject(QStringLiteral("/org/freedesktop/systemd1"), QDBusConnection::UnregisterTree);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString method = message.member();
        const QVariantList args = message.arguments();
        // Recorded before anything is decided, so refused calls, property reads ("Get") and
        // unhandled methods count too.
        calls.append(method);
        auto reply = [&](const QVariantList& out) { connection.send(message.createReply(out)); return true; };
        auto fail = [&](const QString& name, const QString& text) {
            connection.send(message.createErrorReply(name, text));
            return true;
        };
        const QString noUnit = QStringLiteral("org.freedesktop.systemd1.NoSuchUnit");
        if (message.interface() == u"org.freedesktop.DBus.Properties" && method == u"Get") {
            // Get carries the interface name first and the property name second. value(1) yields
            // an empty name when the argument is absent, which ends in the UnknownProperty error.
            const QString name = args.value(1).toString();
            if (name == u"ActiveState")
                return reply({QVariant::fromValue(QDBusVariant(active ? QStringLiteral("active") : QStringLiteral("inactive")))});
            if (name == u"MainPID")
                return reply({QVariant::fromValue(QDBusVariant(active ? mainPid : 0u))});
            return fail(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"), name);
        }
        if (method == u"Reload")
            return reply({});
        if (method == u"GetUnitFileState") {
            if (!known())
                return fail(QStringLiteral("org.freedesktop.DBus.Error.FileNotFound"), QStringLiteral("No such file"));
            return reply({fileState});
        }
        if (method == u"EnableUnitFiles") {
            // Comes before the known() check, so a planned failure is used up even when the unit
            // is unknown. With failEnables at 2, two calls are denied and the third is judged
            // normally.
            if (failEnables > 0) {
                --failEnables;
                return fail(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), QStringLiteral("Access denied"));
            }
            if (!known())
                return fail(QStringLiteral("org.freedesktop.DBus.Error.FileNotFound"), QStringLiteral("No such file"));
            fileState = QStringLiteral("enabled");
            return reply({true});
        }
        if (method == u"DisableUnitFiles") {
            fileState = QStringLiteral("disabled");
            return reply({});
        }
        if (method == u"StartUnit" || method == u"RestartUnit") {
            if (!known())
                return fail(noUnit, QStringLiteral("Unit not found."));
            // The unit is active before the reply leaves, so a Get sent after the reply already
            // sees the new state.
            active = true;
            return reply({QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/systemd1/job/1")))});
        }
        if (method == u"StopUnit") {
            active = false;
            return reply({QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/systemd1/job/2")))});
        }
        if (method == u"GetUnit") {
            // A unit counts as loaded while it runs or is enabled: stopped but enabled still gets
            // its path, stopped and disabled gets NoSuchUnit.
            if (!known() || (!active && fileState != u"enabled"))
                return fail(noUnit, QStringLiteral("Unit not loaded."));
            return reply({QVariant::fromValue(QDBusObjectPath(unitPath))});
        }
        // False tells QtDBus the message was not handled, and it then sends the caller an error
        // itself.
        return false;
    }

private:
    std::unique_ptr<QDBusConnection> m_bus;
};

// A dbus-daemon of the test's own; connections to it are named apart.


} // namespace ostrel::test
