#include "model/ThisComputer.h"

#include <optional>

#include <QSysInfo>

namespace ostrel {

namespace {

std::optional<QString> givenName;

} // namespace

QString computerNameFrom(const QString& computerName, const QString& hostName)
{
    if (!computerName.isEmpty())
        return computerName;
    return hostName.endsWith(QStringLiteral(".local")) ? hostName.chopped(6) : hostName;
}

QString thisComputerName()
{
    return givenName.value_or(computerNameFrom(QString(), QSysInfo::machineHostName()));
}

void setThisComputerName(const QString& name)
{
    if (!givenName)
        givenName = name;
}

} // namespace ostrel
