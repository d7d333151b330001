/*
 * Passes the call to QProcess and returns whether the program could be started.
 */
#include "platform/linux/DetachedProgramLauncher.h"

#include <QProcess>

namespace ostrel {

bool DetachedProgramLauncher::startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

} // namespace ostrel
