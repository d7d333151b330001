/*
 * Formats a colour as text, two hex digits per component; the QColor form converts to RGB first
 * and calls the other.
 */
#include "settings/HexColor.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

int hexComponent(float c)
{
    // Not above zero (a NaN included) is zero.
    if (!(c > 0.0f))
        return 0;
    // For example, 0.5 gives 127.5, rounds to 128 and prints as "80".
    return int(std::lround(std::min(c, 1.0f) * 255.0f));
}

} // namespace

QString hexColorText(float red, float green, float blue)
{
    return QString::asprintf("#%02x%02x%02x", hexComponent(red), hexComponent(green), hexComponent(blue));
}

QString hexColorText(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return hexColorText(rgb.redF(), rgb.greenF(), rgb.blueF());
}

} // namespace ostrel
