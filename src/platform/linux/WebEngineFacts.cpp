/*
 * Takes one snapshot of the start conditions: readWebEngineFacts asks the kernel for the process's
 * user ids, then collects the switches and candidate helper paths from two local functions and
 * probes those paths on disk.
 */
#include "platform/linux/WebEngineFacts.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>

namespace ostrel {

namespace {

const QString helperName = QStringLiteral("QtWebEngineProcess");

QStringList helperSearchPath()
{
    const QString given = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!given.isEmpty())
        return {given};
    return {QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + u'/' + helperName,
            QLibraryInfo::path(QLibraryInfo::BinariesPath) + u'/' + helperName,
            QCoreApplication::applicationDirPath() + u'/' + helperName};
}

QStringList engineSwitches()
{
    // A variable that is set but empty still wins over the command line and yields no switches.
    if (qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        return qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
            .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const QStringList arguments = QCoreApplication::arguments();
    // For `app --webEngineArgs --a --b` the index is 1, so mid(2) keeps `--a` and `--b`.
    const qsizetype at = arguments.indexOf(QStringLiteral("--webEngineArgs"));
    return at < 0 ? QStringList() : arguments.mid(at + 1);
}

} // namespace

WebEngineStart::Facts readWebEngineFacts()
{
    WebEngineStart::Facts facts;
    // The engine refuses root as the real, effective or saved user.
    uid_t real = 0;
    uid_t effective = 0;
    uid_t saved = 0;
    // A failed call counts as root, so unknown ids are not taken for an ordinary user.
    facts.root = ::getresuid(&real, &effective, &saved) != 0 || real == 0 || effective == 0 || saved == 0;
    // Being set is enough: the value, even 0, is not looked at.
    facts.sandboxVariable = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    facts.engineSwitches = engineSwitches();
    facts.helperSearched = helperSearchPath();
    facts.helperFound = false;
    for (const QString& path : facts.helperSearched)
        facts.helperFound = facts.helperFound || QFileInfo::exists(path);
    return facts;
}

} // namespace ostrel
