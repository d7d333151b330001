/*
 * Keeps a preferences file in a temporary folder and builds environments that read it and talk to
 * the rig's fakes. Values must be written with keep before make, which opens the file through
 * Defaults. Calling make again acts as a relaunch: the file and the fakes stay, while the
 * environments and their Defaults are replaced.
 */
#include "support/EnvironmentsRig.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace ostrel::test {

namespace {

// Names the file, environments-tests.json, that the rig writes and reads, and is also the domain
// given to Defaults, so the two must stay the same.
const QString kDomain = QStringLiteral("environments-tests");

} // namespace

EnvironmentsRig::EnvironmentsRig() = default;

void EnvironmentsRig::keep(const QJsonObject& values)
{
    QFile file(QDir(folder.path()).filePath(kDomain + QStringLiteral(".json")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the preferences file");
    file.write(QJsonDocument(values).toJson());
}

QByteArray EnvironmentsRig::fileBytes() const
{
    // Writes out what Defaults still holds in memory, so that the bytes read below include the
    // latest changes.
    if (defaults)
        defaults->flush();
    QFile file(QDir(folder.path()).filePath(kDomain + QStringLiteral(".json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QJsonObject EnvironmentsRig::file() const
{
    // A missing file gives no bytes, which parse to an empty object; so does content that is not
    // valid JSON.
    return QJsonDocument::fromJson(fileBytes()).object();
}

Environments& EnvironmentsRig::make(QStringList arguments, LaunchGuard::Mode::Kind mode, std::optional<QUrl> pinned)
{
    // The old environments hold a plain pointer to the old Defaults, so they must go before
    // Defaults is replaced below.
    environments.reset();
    // The program's name comes first, as in a real argument list: {"-key", "value"} becomes
    // {"ostrel", "-key", "value"}.
    arguments.prepend(QStringLiteral("ostrel"));
    defaults = std::make_unique<Defaults>(kDomain, arguments, folder.path());

    LaunchGuard::Mode launch;
    launch.kind = mode;
    if (pinned)
        launch.fixture = LaunchGuard::Fixture{*pinned, pinned->host(), pinned->port()};
    // Starts from the inputs a real launch would derive from the mode and preferences; the lines
    // below then put the rig's own parts in.
    Environments::Inputs inputs = Environments::launchInputs(launch, *defaults);
    inputs.defaults = defaults.get();
    inputs.scheduler = &scheduler;
    inputs.keys = keyStore ? keyStore : &keys;
    inputs.localServer = &localServer;
    inputs.broker = &broker;
    inputs.probe = probe.function();
    inputs.checkShortcuts = checkShortcuts;
    inputs.sessions = sessions;
    // The callback writes into this rig, so the rig must stay in place while the environments
    // live.
    inputs.disableNotifications = [this](const QUuid& id) { notificationsOff.append(id); };
    inputs.notifications = notifications;
    environments = std::make_unique<Environments>(std::move(inputs));
    return *environments;
}

QJsonObject savedJson(const QString& id, const QString& name, const QString& url, std::optional<QJsonObject> pairing)
{
    QJsonObject out{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("url"), url}};
    if (pairing)
        out.insert(QStringLiteral("pairing"), *pairing);
    return out;
}

QJsonObject pairingJson(const QString& keyID, const QString& origin)
{
    return {{QStringLiteral("instanceID"), QStringLiteral("instance-1")},
            {QStringLiteral("keyID"), keyID},
            {QStringLiteral("deviceID"), QStringLiteral("device-1")},
            {QStringLiteral("origin"), origin}};
}

} // namespace ostrel::test
