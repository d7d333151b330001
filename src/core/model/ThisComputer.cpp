/*
 * Gives this computer a readable name: the first one learned, or the host name before that.
 */
#include "model/ThisComputer.h"

#include <QSysInfo>

namespace ostrel {

QString computerNameFrom(const QString& computerName, const QString& hostName)
{
    if (!computerName.isEmpty())
        return computerName;
    return hostName.endsWith(QStringLiteral(".local")) ? hostName.chopped(6) : hostName;
}

QString ThisComputer::name() const
{
    return m_learned.value_or(computerNameFrom(QString(), QSysInfo::machineHostName()));
}

void ThisComputer::learn(const QString& name)
{
    // An empty name also counts, so later calls change nothing.
    if (!m_learned)
        m_learned = name;
}

} // namespace ostrel
