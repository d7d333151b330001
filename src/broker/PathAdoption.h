#pragma once
// The server's environment in service mode. A program started by the user's
// service manager gets a bare PATH, while the server's agents run tools the
// user installed; so the login shell is asked for its PATH, which is merged
// with the inherited one and a few usual tool folders.

#include <optional>

#include <QString>
#include <QStringList>

#include "broker/Spawn.h"

namespace ostrel {

class LoginShell;

namespace pathAdoption {

// The text the shell prints its PATH between, twice, without a line break.
inline constexpr char marker[] = "__OSTREL_PATH__";

// Names the shell to ask instead of the login shell (an absolute path; set in
// the service's unit, or by a test that needs a known shell).
inline constexpr char shellChoiceVariable[] = "OSTREL_LOGIN_SHELL";

// The shell asked for the PATH: the one named by shellChoiceVariable, else the
// user database's entry for this user, else SHELL.
std::optional<QByteArray> loginShellPath(const Environment& environment);

// The PATH between the first two markers, trimmed; nothing when there are
// fewer than two markers. Whatever start-up files print before is ignored.
std::optional<QString> loginPathFrom(const QByteArray& output);

// The folders among ~/.local/bin, ~/.bun/bin, /opt/homebrew/bin and
// /usr/local/bin that exist now, in that order.
QStringList extraFolders(const QString& home);

// The login PATH's entries, then the inherited PATH's, then the extra
// folders; the first occurrence of an entry wins. Empty and relative entries
// are dropped so that no program is ever looked up in the current folder, and
// an empty result becomes the system's default PATH.
QString mergedPath(const std::optional<QString>& loginPath, const std::optional<QString>& inheritedPath,
                   const QStringList& extra);

// The system's default PATH.
QString defaultPath();

// The inherited environment with PATH merged as above and
// OSTREL_PATH_ADOPTED set to "1". Never fails; may wait for the shell.
Environment serviceEnvironment(const Environment& inherited, const LoginShell& shell);

} // namespace pathAdoption

} // namespace ostrel
