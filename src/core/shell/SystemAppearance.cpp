/*
 * Follows a colour scheme source and keeps its latest reading, with a signal for each change.
 */
#include "shell/SystemAppearance.h"

namespace ostrel {

SystemAppearance::SystemAppearance(ColorSchemeSource* source, QObject* parent)
    : QObject(parent)
{
    if (!source)
        return;
    source->setParent(this);
    // Connected before start, so a reading given during start is not lost.
    connect(source, &ColorSchemeSource::schemeRead, this, [this](ColorScheme s) { setColorScheme(s); });
    source->start();
}

void SystemAppearance::setColorScheme(std::optional<ColorScheme> scheme)
{
    if (m_scheme == scheme)
        return;
    m_scheme = scheme;
    emit colorSchemeChanged();
}

} // namespace ostrel
