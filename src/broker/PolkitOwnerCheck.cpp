#include "broker/PolkitOwnerCheck.h"

#include <limits>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QVariantMap>

namespace ostrel {

namespace {

using Details = QMap<QString, QString>;

constexpr quint32 allowUserInteraction = 1;

// Field 22 of /proc/<pid>/stat: when the process started, in clock ticks
// since boot. polkit uses it to tell the caller from a later process that
// got the same id. 0 lets polkit look it up itself.
quint64 startTimeOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The command name in parentheses may hold spaces; the fields after it
    // start with field 3.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    constexpr qsizetype startTimeAt = 22 - 3;
    return fields.size() > startTimeAt ? fields.at(startTimeAt).toULongLong() : 0;
}

QDBusArgument unixProcessSubject(const Caller& caller)
{
    QVariantMap details{
        {QStringLiteral("pid"), QVariant::fromValue(quint32(caller.pid))},
        {QStringLiteral("start-time"), QVariant::fromValue(startTimeOf(caller.pid))},
        {QStringLiteral("uid"), QVariant::fromValue(qint32(caller.uid))},
    };
    QDBusArgument subject;
    subject.beginStructure();
    subject << QStringLiteral("unix-process") << details;
    subject.endStructure();
    return subject;
}

std::optional<BrokerFailure> failureFor(bool authorized, const Details& details)
{
    if (authorized)
        return std::nullopt;
    // The agent reports a dismissed prompt (the owner pressed Cancel) as a
    // plain refusal marked in the details.
    if (!details.value(QStringLiteral("polkit.dismissed")).isEmpty())
        return BrokerFailure{QStringLiteral("Canceled."), true};
    return BrokerFailure{QStringLiteral("Not confirmed.")};
}

BrokerFailure failureFor(const QDBusError& error)
{
    if (error.name() == QLatin1StringView("org.freedesktop.PolicyKit1.Error.Cancelled"))
        return BrokerFailure{QStringLiteral("Canceled."), true};
    return BrokerFailure{QStringLiteral("Not confirmed: ") + error.message()};
}

} // namespace

PolkitOwnerCheck::PolkitOwnerCheck(QObject* parent) : QObject(parent)
{
    qDBusRegisterMetaType<Details>();
}

void PolkitOwnerCheck::confirm(const QString& summary, const Caller& caller, Done done)
{
    Q_UNUSED(summary);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.PolicyKit1"), QStringLiteral("/org/freedesktop/PolicyKit1/Authority"),
        QStringLiteral("org.freedesktop.PolicyKit1.Authority"), QStringLiteral("CheckAuthorization"));
    call << QVariant::fromValue(unixProcessSubject(caller)) << QString::fromLatin1(actionId)
         << QVariant::fromValue(Details()) << allowUserInteraction << QString();

    // Without a system bus nobody can confirm: the answer comes at once (but
    // never before returning), as a refusal. A call on a bus that goes away
    // later ends with the bus's own error.
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        const QString why = bus.lastError().isValid() ? bus.lastError().message()
                                                       : QStringLiteral("the system bus cannot be reached.");
        QMetaObject::invokeMethod(
            this, [done = std::move(done), why] { done(BrokerFailure{QStringLiteral("Not confirmed: ") + why}); },
            Qt::QueuedConnection);
        return;
    }
    // The owner may take as long as they like: no call time-out.
    const QDBusPendingCall pending = bus.asyncCall(call, std::numeric_limits<int>::max());
    auto* watcher = new QDBusPendingCallWatcher(pending, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [done = std::move(done)](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        if (reply.type() == QDBusMessage::ErrorMessage)
            return done(failureFor(QDBusError(reply)));
        if (reply.signature() != QLatin1StringView("(bba{ss})") || reply.arguments().isEmpty())
            return done(BrokerFailure{QStringLiteral("Not confirmed: polkit gave an unexpected answer.")});
        bool authorized = false;
        bool challenge = false;
        Details details;
        const QDBusArgument result = qvariant_cast<QDBusArgument>(reply.arguments().constFirst());
        result.beginStructure();
        result >> authorized >> challenge >> details;
        result.endStructure();
        done(failureFor(authorized, details));
    });
}

} // namespace ostrel
