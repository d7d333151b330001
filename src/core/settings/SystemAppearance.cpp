/*
 * Holds the latest appearance and preferences and signals only real changes, whether a value comes
 * from a source or straight through a setter.
 */
#include "settings/SystemAppearance.h"

namespace ostrel {

SystemAppearance::SystemAppearance(ColorSchemeSource* source, QObject* parent)
    : QObject(parent)
{
    if (!source)
        return;
    source->setParent(this);
    // Connected before start, so that a reading sent during start isn't lost.
    connect(source, &ColorSchemeSource::schemeRead, this, [this](ColorScheme s) { setColorScheme(s); });
    source->start();
}

void SystemAppearance::setColorScheme(std::optional<ColorScheme> scheme)
{
    // An unknown scheme differs from light, so a first light reading still notifies and updates
    // known, though dark stays false.
    if (m_scheme == scheme)
        return;
    m_scheme = scheme;
    emit colorSchemeChanged();
}

void SystemAppearance::setMotionSource(ReduceMotionSource* source)
{
    if (!source)
        return;
    source->setParent(this);
    connect(source, &ReduceMotionSource::reduceMotionRead, this, &SystemAppearance::setReduceMotion);
    source->start();
}

void SystemAppearance::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    emit reduceMotionChanged();
}

void SystemAppearance::setReduceTransparency(bool reduce)
{
    if (m_reduceTransparency == reduce)
        return;
    m_reduceTransparency = reduce;
    emit reduceTransparencyChanged();
}

} // namespace ostrel
