/*
 * Looks for the names of known software renderers anywhere in the renderer text, and lets a match
 * count only when no backend was chosen.
 */
#include "settings/SceneBackend.h"

#include <QLatin1StringView>

namespace ostrel::scenebackend {

bool isSoftwareRenderer(QStringView renderer)
{
    static constexpr QLatin1StringView names[] = {
        QLatin1StringView("llvmpipe"),
        QLatin1StringView("softpipe"),
        QLatin1StringView("swrast"),
        // What swrast calls itself.
        QLatin1StringView("software rasterizer"),
    };
    for (QLatin1StringView name : names) {
        if (renderer.contains(name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool prefersSoftware(QStringView renderer, QStringView chosenBackend)
{
    // The trim makes a setting of only spaces count as no choice.
    return chosenBackend.trimmed().isEmpty() && isSoftwareRenderer(renderer);
}

} // namespace ostrel::scenebackend
