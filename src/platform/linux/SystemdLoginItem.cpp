/*
 * Manages a systemd user unit over D-Bus: it enables and starts the unit, disables and stops it,
 * and reports its state. Where a program path is set in the options, the unit file is also written
 * before enabling and deleted after stopping; otherwise the unit must come from elsewhere. Outside
 * a normal launch no operation touches the bus or the disk. Operations returning an optional text
 * give none on success. The tasks use this object's members after suspending, so it must outlive
 * them.
 */
#include "platform/linux/SystemdLoginItem.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <qcoro/qcorodbuspendingcall.h>

namespace ostrel {

namespace {

const QString systemdService = QStringLiteral("org.freedesktop.systemd1");
const QString managerPath = QStringLiteral("/org/freedesktop/systemd1");
const QString managerInterface = QStringLiteral("org.freedesktop.systemd1.Manager");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

QDBusMessage managerCall(const QString& method, const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(systemdService, managerPath, managerInterface, method);
    message.setArguments(arguments);
    return message;
}

std::optional<QString> failureOf(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ErrorMessage)
        return std::nullopt;
    // Some errors carry no message; their name is used then, so a failure never yields an empty
    // text.
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

QString unitFilePath(const QString& folder)
{
    return folder + u'/' + SystemdLoginItem::unitName;
}

} // namespace

SystemdLoginItem::SystemdLoginItem(QDBusConnection bus, Options options)
    : m_bus(std::move(bus)), m_options(std::move(options))
{
}

SystemdLoginItem::Options SystemdLoginItem::liveOptions(bool normalLaunch, const QString& appFolder,
                                                        const QString& installedBinFolder)
{
    Options options;
    options.normalLaunch = normalLaunch;
    // Cleaning makes "/usr/bin/" and "/usr/bin" equal, so a trailing slash does not count as
    // another folder. Only a program running outside the installed folder gets a unit of its own.
    if (QDir::cleanPath(appFolder) != QDir::cleanPath(installedBinFolder))
        options.ownUnitProgram = appFolder + QStringLiteral("/ostrel-broker");
    options.unitFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/systemd/user");
    return options;
}

std::optional<QString> SystemdLoginItem::quoteForUnit(const QString& word)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : word) {
        // A unit file is read line by line, so a line break in the path would end the command and
        // start a new entry. Such a path is refused instead of escaped.
        if (c == u'\n' || c == u'\r' || c == QChar(0))
            return std::nullopt;
        if (c == u'\\' || c == u'"')
            out += u'\\';
        // systemd expands specifiers and variables inside quotes too.
        if (c == u'%' || c == u'$')
            out += c;
        // The character itself follows whatever was put before it: a"50% becomes "a\"50%%" with
        // the outer quotes.
        out += c;
    }
    out += u'"';
    return out;
}

std::optional<QString> SystemdLoginItem::unitText(const QString& brokerProgram)
{
    const std::optional<QString> program = quoteForUnit(brokerProgram);
    if (!program)
        return std::nullopt;
    // The option stands outside the quotes and so stays a separate argument. The install section
    // is what enabling acts on: it ties the unit to the target that the user's systemd instance
    // starts by default.
    return QStringLiteral("[Unit]\n"
                          "Description=Ostrel server\n"
                          "\n"
                          "[Service]\n"
                          "ExecStart=")
        + *program
        + QStringLiteral(" --service\n"
                         "\n"
                         "[Install]\n"
                         "WantedBy=default.target\n");
}

QCoro::Task<LoginItem::Status> SystemdLoginItem::status()
{
    if (!m_options.normalLaunch)
        co_return Status::notRegistered;
    const QDBusMessage call = managerCall(QStringLiteral("GetUnitFileState"), {QString(unitName)});
    const QDBusMessage reply = co_await m_bus.asyncCall(call);
    // An error of the call itself, such as an unreachable bus, ends up here as well as an unknown
    // unit.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return Status::notFound;
    const QString state = reply.arguments().constFirst().toString();
    if (state == u"enabled" || state == u"enabled-runtime" || state == u"linked" || state == u"linked-runtime")
        co_return Status::enabled;
    // Other states, such as "disabled", count as not registered although the unit file exists.
    co_return Status::notRegistered;
}

QCoro::Task<std::optional<QString>> SystemdLoginItem::writeOwnUnit()
{
    // The program path must be set; registerItem checks that before calling.
    const std::optional<QString> text = unitText(*m_options.ownUnitProgram);
    if (!text)
        co_return QStringLiteral("The path of ostrel-broker cannot be written into a unit.");
    if (!QDir().mkpath(m_options.unitFolder))
        co_return QStringLiteral("Cannot make the folder ") + m_options.unitFolder + u'.';
    QSaveFile file(unitFilePath(m_options.unitFolder));
    if (!file.open(QIODevice::WriteOnly))
        co_return file.errorString();
    // The result need not be checked here: QSaveFile remembers a failed write and commit then
    // fails. The text goes to a temporary file that replaces the old unit only on commit, so a
    // failure leaves the old one intact.
    file.write(text->toUtf8());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    if (!file.commit())
        co_return file.errorString();
    // systemd keeps unit files in memory and would go on using the earlier text without a reload.
    co_return co_await reload();
}

QCoro::Task<std::optional<QString>> SystemdLoginItem::reload()
{
    const QDBusMessage call = managerCall(QStringLiteral("Reload"));
    co_return failureOf(co_await m_bus.asyncCall(call));
}

QCoro::Task<std::optional<QString>> SystemdLoginItem::removeOwnUnit()
{
    const QString path = unitFilePath(m_options.unitFolder);
    // With no file there is nothing to forget, so this succeeds without a reload.
    if (!QFile::exists(path))
        co_return std::nullopt;
    if (!QFile::remove(path))
        co_return QStringLiteral("Cannot remove ") + path + u'.';
    co_return co_await reload();
}

QCoro::Task<std::optional<QString>> SystemdLoginItem::registerItem()
{
    if (!m_options.normalLaunch)
        co_return testLaunchText;
    if (m_options.ownUnitProgram) {
        if (auto failure = co_await writeOwnUnit())
            co_return failure;
    }
    // The flags ask for a lasting enablement, not one until the next boot (false), and for
    // replacing links that are in the way (true).
    const QDBusMessage enable = managerCall(QStringLiteral("EnableUnitFiles"), {QStringList{unitName}, false, true});
    const QDBusMessage enabled = co_await m_bus.asyncCall(enable);
    if (auto failure = failureOf(enabled))
        co_return failure;
    const QDBusMessage start = managerCall(QStringLiteral("StartUnit"), {QString(unitName), QStringLiteral("replace")});
    // The reply comes when the start job is queued, so success does not mean that the service is
    // up. Earlier steps are not undone on failure: after a failed start the unit stays enabled.
    co_return failureOf(co_await m_bus.asyncCall(start));
}

QCoro::Task<std::optional<QString>> SystemdLoginItem::unregisterItem()
{
    if (!m_options.normalLaunch)
        co_return testLaunchText;
    const QDBusMessage disable = managerCall(QStringLiteral("DisableUnitFiles"), {QStringList{unitName}, false});
    const QDBusMessage disabled = co_await m_bus.asyncCall(disable);
    if (auto failure = failureOf(disabled))
        co_return failure;
    // A unit that is not loaded is stopped already.
    const QDBusMessage stop = managerCall(QStringLiteral("StopUnit"), {QString(unitName), QStringLiteral("replace")});
    const QDBusMessage stopped = co_await m_bus.asyncCall(stop);
    if (stopped.type() == QDBusMessage::ErrorMessage
        && stopped.errorName() != u"org.freedesktop.systemd1.NoSuchUnit")
        co_return failureOf(stopped);
    // The file goes last, when no link and no running service depends on it any more. A unit that
    // was not written by this class is left in place.
    if (m_options.ownUnitProgram)
        co_return co_await removeOwnUnit();
    co_return std::nullopt;
}

QCoro::Task<LoginItem::Job> SystemdLoginItem::job()
{
    if (!m_options.normalLaunch)
        co_return Job{};
    const QDBusMessage getUnit = managerCall(QStringLiteral("GetUnit"), {QString(unitName)});
    const QDBusMessage unit = co_await m_bus.asyncCall(getUnit);
    // GetUnit knows only loaded units, so this error is a definite answer: not running, process id
    // 0. Other failures return a default Job instead.
    if (unit.type() == QDBusMessage::ErrorMessage && unit.errorName() == u"org.freedesktop.systemd1.NoSuchUnit")
        co_return Job{false, 0};
    if (unit.type() != QDBusMessage::ReplyMessage || unit.arguments().isEmpty())
        co_return Job{};
    const QString path = unit.arguments().constFirst().value<QDBusObjectPath>().path();

    const QString unitInterface = QStringLiteral("org.freedesktop.systemd1.Unit");
    const QString serviceInterface = QStringLiteral("org.freedesktop.systemd1.Service");
    const std::optional<QVariant> active = co_await property(path, unitInterface, QStringLiteral("ActiveState"));
    // The two properties are asked one after the other and may describe different moments, so a
    // unit can be seen as running together with a process id from slightly later.
    const std::optional<QVariant> mainPid = co_await property(path, serviceInterface, QStringLiteral("MainPID"));
    Job job;
    if (active) {
        const QString state = active->toString();
        // Transitional states such as "activating" and "deactivating" count as running too.
        job.running = state != u"inactive" && state != u"failed";
    }
    if (mainPid)
        job.mainPid = qint64(mainPid->toUInt());
    co_return job;
}

QCoro::Task<std::optional<QVariant>> SystemdLoginItem::property(QString path, QString interface, QString name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(systemdService, path, propertiesInterface, QStringLiteral("Get"));
    call.setArguments({interface, name});
    const QDBusMessage reply = co_await m_bus.asyncCall(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return std::nullopt;
    // The Get method wraps its value in a D-Bus variant, which is taken off here so that callers
    // can convert the value directly.
    co_return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

void SystemdLoginItem::kickstart()
{
    // The call below is sent without waiting for a reply, so a failed start is not reported to the
    // caller.
    if (!m_options.normalLaunch)
        return;
    // Starting a running unit does nothing, so this may be asked often.
    m_bus.send(managerCall(QStringLiteral("StartUnit"), {QString(unitName), QStringLiteral("replace")}));
}

} // namespace ostrel
