#pragma once
// The server's login item on Linux: the systemd user unit
// "com.tryostrel.ostrel.server.service", driven over D-Bus through
// org.freedesktop.systemd1 on the session bus (no shell commands).
//
// An installed app uses the unit its package ships. A run from a build tree
// writes a unit of its own into the user's systemd folder when it registers
// (and removes it again when it unregisters), pointing at the ostrel-broker
// beside it. Outside a normal launch nothing is registered, read or started.
//
// Made by main, outlives the local server manager; main thread only.

#include <optional>

#include <QDBusConnection>
#include <QString>
#include <QVariant>

#include "platform/LoginItem.h"

namespace ostrel {

class SystemdLoginItem final : public LoginItem {
public:
    static constexpr QLatin1String unitName{"com.tryostrel.ostrel.server.service"};

    struct Options {
        bool normalLaunch = true;
        // The broker program a unit of our own runs; none for an installed
        // app, whose package ships the unit.
        std::optional<QString> ownUnitProgram;
        // Where a unit of our own goes: the user's systemd folder.
        QString unitFolder;
    };

    SystemdLoginItem(QDBusConnection bus, Options options);

    QCoro::Task<Status> status() override;
    QCoro::Task<std::optional<QString>> registerItem() override;
    QCoro::Task<std::optional<QString>> unregisterItem() override;
    QCoro::Task<Job> job() override;
    void kickstart() override;

    // The options of this process: a unit of our own unless the app runs
    // from `installedBinFolder`; the folder is $XDG_CONFIG_HOME/systemd/user.
    static Options liveOptions(bool normalLaunch, const QString& appFolder, const QString& installedBinFolder);
    // One word of a unit's command line, quoted so systemd reads it back as
    // it is; none for a word systemd cannot carry (a line break, a NUL).
    static std::optional<QString> quoteForUnit(const QString& word);
    // The text of the unit that runs `brokerProgram --service`.
    static std::optional<QString> unitText(const QString& brokerProgram);

    static inline const QString testLaunchText = QStringLiteral("A test launch has no login item.");

private:
    QCoro::Task<std::optional<QString>> writeOwnUnit();
    QCoro::Task<std::optional<QString>> removeOwnUnit();
    QCoro::Task<std::optional<QString>> reload();
    QCoro::Task<std::optional<QVariant>> property(QString path, QString interface, QString name);

    QDBusConnection m_bus;
    Options m_options;
};

} // namespace ostrel
