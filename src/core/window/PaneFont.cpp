/*
 * Works out text sizes from a fixed table and the two scales, then builds fonts from the
 * application's font. The setters share one change signal, so a new scale or family refreshes the
 * bindings to the style sizes together. Both `size` and `font` compute their result afresh on each
 * call.
 */
#include "PaneFont.h"

#include <cmath>

#include <QGuiApplication>

namespace ostrel {

PaneFont::PaneFont(QObject* parent)
    : QObject(parent)
{
}

void PaneFont::setScale(double scale)
{
    // Not-a-number never equals itself; compare bits of meaning instead.
    if (m_scale == scale || (std::isnan(m_scale) && std::isnan(scale)))
        return;
    m_scale = scale;
    emit fontsChanged();
}

void PaneFont::setDynamicScale(double scale)
{
    if (m_dynamicScale == scale)
        return;
    m_dynamicScale = scale;
    emit fontsChanged();
}

void PaneFont::setFamily(const QString& family)
{
    if (m_family == family)
        return;
    m_family = family;
    emit fontsChanged();
}

double PaneFont::preferredPointSize(Style style)
{
    switch (style) {
    case Style::LargeTitle:
        return 30;
    case Style::Title:
        return 24;
    case Style::Title2:
        return 20;
    case Style::Title3:
        return 17;
    case Style::Headline:
        return 15;
    case Style::Subheadline:
        return 13;
    case Style::Body:
        return 14;
    case Style::Callout:
        return 13;
    case Style::Footnote:
        return 12;
    case Style::Caption:
        return 11;
    case Style::Caption2:
        return 10;
    }
    // Reached by a value outside the enumeration, which then gets the body size.
    return 14;
}

double PaneFont::size(Style style) const
{
    const double preferred = preferredPointSize(style);
    if (m_scale == 1)
        return preferred;
    // Both scales multiply the table's size: body text at 1.25 and 1.2 is 14 * 1.25 * 1.2 = 21.
    const double scaled = preferred * m_dynamicScale * m_scale;
    // A scale that is not a usable number would give no text at all.
    return std::isfinite(scaled) && scaled > 0 ? scaled : preferred;
}

QFont PaneFont::font(Style style) const
{
    QFont font = QGuiApplication::font();
    if (!m_family.isEmpty())
        font.setFamily(m_family);
    // QFont takes whole pixels above zero, so the size is rounded, 15.4 to 15, and a tiny scale
    // still gives 1.
    font.setPixelSize(std::max(1, int(std::lround(size(style)))));
    font.setWeight(style == Style::Headline ? QFont::DemiBold : QFont::Normal);
    return font;
}

} // namespace ostrel
