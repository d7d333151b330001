/*
 * Builds the server's environment by asking a login shell for its PATH and merging the answer with
 * the inherited one. serviceEnvironment() drives the steps: loginShellPath() picks the shell,
 * loginPathFrom() cuts the value out of its output, and mergedPath() filters and joins the
 * entries. When the shell gives no usable answer, the merge still runs on what remains.
 */
#include "broker/PathAdoption.h"

#include <unistd.h>

#include <QFileInfo>
#include <QSet>

#include <pwd.h>

#include "broker/LoginShell.h"

namespace ostrel::pathAdoption {

namespace {

// getpwuid() returns storage that a later call may overwrite, so the callers copy the field they
// need at once.
const passwd* userEntry()
{
    return ::getpwuid(::getuid());
}

} // namespace

std::optional<QByteArray> loginShellPath(const Environment& environment)
{
    if (const QByteArray chosen = environment.value(shellChoiceVariable); chosen.startsWith('/'))
        return chosen;
    if (const passwd* entry = userEntry(); entry && entry->pw_shell)
        return QByteArray(entry->pw_shell);
    if (environment.contains("SHELL"))
        return environment.value("SHELL");
    return std::nullopt;
}

std::optional<QString> loginPathFrom(const QByteArray& output)
{
    const QStringList pieces = QString::fromUtf8(output).split(QLatin1StringView(marker));
    // Two markers split the text into three pieces: with M as the marker, "hi M /usr/bin M" gives
    // "hi ", " /usr/bin " and "", and the middle one is the PATH.
    if (pieces.size() < 3)
        return std::nullopt;
    return pieces.at(1).trimmed();
}

QStringList extraFolders(const QString& home)
{
    QStringList candidates;
    if (!home.isEmpty())
        candidates << home + QStringLiteral("/.local/bin") << home + QStringLiteral("/.bun/bin");
    candidates << QStringLiteral("/opt/homebrew/bin") << QStringLiteral("/usr/local/bin");
    QStringList present;
    for (const QString& folder : candidates) {
        if (QFileInfo::exists(folder))
            present << folder;
    }
    return present;
}

QString defaultPath()
{
    // The size counts the terminating zero, so 1 means an empty value, and the last byte is
    // chopped off below.
    const size_t size = ::confstr(_CS_PATH, nullptr, 0);
    if (size > 1) {
        QByteArray text(qsizetype(size), '\0');
        ::confstr(_CS_PATH, text.data(), size);
        text.chop(1);
        return QString::fromLocal8Bit(text);
    }
    return QStringLiteral("/usr/bin:/bin");
}

QString mergedPath(const std::optional<QString>& loginPath, const std::optional<QString>& inheritedPath,
                   const QStringList& extra)
{
    QStringList entries;
    QSet<QString> seen;
    auto take = [&](const QString& entry) {
        if (!entry.startsWith(u'/') || seen.contains(entry))
            return;
        seen.insert(entry);
        entries << entry;
    };
    // Login "/a:bin:/b", inherited "/b::/c" and extra "/a" give "/a:/b:/c".
    for (const auto& path : {loginPath, inheritedPath}) {
        if (path) {
            for (const QString& entry : path->split(u':'))
                take(entry);
        }
    }
    for (const QString& entry : extra)
        take(entry);
    return entries.isEmpty() ? defaultPath() : entries.join(u':');
}

Environment serviceEnvironment(const Environment& inherited, const LoginShell& shell)
{
    std::optional<QString> loginPath;
    const std::optional<QByteArray> shellPath = loginShellPath(inherited);
    if (shellPath && !shellPath->isEmpty()) {
        // The shell expands $PATH after its start-up files have run; the double quotes keep a
        // value with spaces as one printf argument.
        const QByteArray command = QByteArray("printf '%s%s%s' ") + marker + " \"$PATH\" " + marker;
        if (auto output = shell.run(*shellPath, {"-ilc", command}, inherited))
            loginPath = loginPathFrom(*output);
    }

    QString home = QString::fromLocal8Bit(inherited.value("HOME"));
    if (home.isEmpty()) {
        if (const passwd* entry = userEntry(); entry && entry->pw_dir)
            home = QString::fromLocal8Bit(entry->pw_dir);
    }
    std::optional<QString> inheritedPath;
    if (inherited.contains("PATH"))
        inheritedPath = QString::fromLocal8Bit(inherited.value("PATH"));

    Environment result = inherited;
    result.insert("PATH", mergedPath(loginPath, inheritedPath, extraFolders(home)).toLocal8Bit());
    result.insert("OSTREL_PATH_ADOPTED", "1");
    return result;
}

} // namespace ostrel::pathAdoption
