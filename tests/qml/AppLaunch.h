#pragma once
// Starting the real program from a test: its own home and settings folder,
// no session bus (the desktop's appearance then reads as light), on the
// display platform the test names.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

inline void prepareApp(QProcess& app, const QTemporaryDir& dir, const QString& platform)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("no-bus")));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    app.setProcessEnvironment(env);
}
