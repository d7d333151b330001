#pragma once
// This computer's name as people read it: org.freedesktop.hostname1's
// PrettyHostname when it is set, else the host name.

#include <QDBusConnection>
#include <QString>

#include <QCoroTask>

namespace ostrel {

QCoro::Task<QString> readComputerName(QDBusConnection systemBus);

} // namespace ostrel
