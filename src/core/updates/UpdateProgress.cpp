/*
 * Maps the engine's stage and byte counts to the text and bar the window shows. It keeps no state,
 * so the caller asks again whenever the engine changes.
 */
#include "updates/UpdateProgress.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

UpdateProgress UpdateProgress::of(UpdateEngine::Stage stage, bool byUser, qint64 downloaded, qint64 length,
                                  const QString& failure, const QString& versions)
{
    using Stage = UpdateEngine::Stage;
    // A default result has shown false, which also hides the failure of a background check.
    if (!byUser)
        return {};
    switch (stage) {
    case Stage::idle:
    case Stage::handedOff:
        return {};
    case Stage::checking:
        return {true, QStringLiteral("Checking for updates…"), -1, false, {}};
    case Stage::downloading: {
        if (length <= 0)
            return {true, QStringLiteral("Downloading the update…"), -1, false, versions};
        // The clamp keeps the bar within its ends whatever the counts are. The fraction stays
        // unrounded while the text rounds down: 999 of 1000 bytes gives 0.999 and "99%".
        const double fraction = std::clamp(double(downloaded) / double(length), 0.0, 1.0);
        // Whole percents, never 100 before the last byte.
        const int percent = int(std::floor(fraction * 100));
        return {true, QStringLiteral("Downloading the update… %1%").arg(percent), fraction, false, versions};
    }
    case Stage::verifying:
        return {true, QStringLiteral("Checking the downloaded update…"), -1, false, versions};
    case Stage::installing:
        return {true, QStringLiteral("Opening the package installer…"), -1, false, versions};
    case Stage::failed:
        return {true, failure, -1, true, {}};
    }
    // Reached only by a value outside the enumeration.
    return {};
}

} // namespace ostrel
