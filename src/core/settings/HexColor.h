#pragma once
// The "#rrggbb" text of a colour the user picked, as the server keeps
// colours: each sRGB component is clamped to 0…1 and rounded to the nearest
// 255th, halves away from zero. Pure functions, any thread.

#include <QColor>
#include <QString>

namespace ostrel {

QString hexColorText(float red, float green, float blue);
QString hexColorText(const QColor& colour);

} // namespace ostrel
