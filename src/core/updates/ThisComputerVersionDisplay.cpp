/*
 * Builds the wording that sets an offered update against the running app. The first function turns
 * raw versions into two display strings, and the second joins such a pair into one sentence, so it
 * expects strings that are already finished.
 */
#include "updates/ThisComputerVersionDisplay.h"

namespace ostrel {

ShownVersions ThisComputerVersionDisplay::formatVersions(const QString& updateDisplayVersion,
                                                         const QString& updateVersion,
                                                         const QString& appDisplayVersion, const QString& appBuild,
                                                         const QString& computerName)
{
    ShownVersions out{updateDisplayVersion, appDisplayVersion};
    // Compared as text and before the computer's name is added, which would make them always
    // differ. "1.4" against "1.4" gains builds 141 and 139; "1.4" against "1.4.0" counts as
    // different and gains none.
    if (out.update == out.app) {
        out.update += QStringLiteral(" (") + updateVersion + u')';
        out.app += QStringLiteral(" (") + appBuild + u')';
    }
    out.app += QStringLiteral(" on this computer (") + computerName + u')';
    return out;
}

// Adds no build numbers or computer name itself; both must already be in the pair.
QString ThisComputerVersionDisplay::line(const ShownVersions& versions)
{
    return QStringLiteral("Ostrel ") + versions.update + QStringLiteral(", replacing ") + versions.app;
}

} // namespace ostrel
