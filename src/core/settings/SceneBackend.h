#pragma once
// Which scene-graph backend draws the windows. Where the OpenGL driver only
// rasterizes on the processor (Mesa's llvmpipe, softpipe or swrast, as under
// a virtual display), Qt Quick's own software backend draws the same views
// for a fraction of the processor time and memory; a backend the user chose
// is always kept.

#include <QStringView>

namespace ostrel::scenebackend {

// Whether `renderer` (OpenGL's GL_RENDERER string) names a driver that
// rasterizes in software.
bool isSoftwareRenderer(QStringView renderer);

// Whether to draw with Qt Quick's software backend: the OpenGL renderer is a
// software one and `chosenBackend` (QT_QUICK_BACKEND) is empty.
bool prefersSoftware(QStringView renderer, QStringView chosenBackend);

} // namespace ostrel::scenebackend
