/*
 * Keeps derived drawing values in step with three inputs: the settings, the system appearance and
 * the surrounding scheme. A setter for one of them stores it, announces it and then calls
 * update(), which recomputes palette, darkness, font and wrapping together and emits just for
 * those that differ. Reduced motion and transparency bypass update(): they are read live from the
 * system appearance, so its signals for them are passed straight on.
 */
#include "window/Themed.h"

#include "common/Following.h"

namespace ostrel {

Themed::Themed(QObject* parent)
    : QObject(parent)
{
    // Derives a palette from the default settings, so the getters agree with them before any
    // setter has run.
    update();
}

void Themed::setSettings(const ThemeSettings& settings)
{
    if (m_settings == settings)
        return;
    m_settings = settings;
    emit settingsChanged();
    update();
}

void Themed::setSystemAppearance(SystemAppearance* system)
{
    if (m_system == system)
        return;
    // Both getters read through m_system, so the old values must be taken before the pointer
    // changes. Going from a system with reduced motion to null turns true into false and emits
    // once below.
    const bool motion = reduceMotion();
    const bool transparency = reduceTransparency();
    m_system = system;
    follow(m_systemConnections, system, [this](SystemAppearance* followed) {
        return Connections{
            connect(followed, &SystemAppearance::colorSchemeChanged, this, &Themed::update),
            connect(followed, &SystemAppearance::reduceMotionChanged, this, &Themed::reduceMotionChanged),
            connect(followed, &SystemAppearance::reduceTransparencyChanged, this, &Themed::reduceTransparencyChanged),
        };
    });
    emit systemAppearanceChanged();
    if (motion != reduceMotion())
        emit reduceMotionChanged();
    if (transparency != reduceTransparency())
        emit reduceTransparencyChanged();
    update();
}

void Themed::setSurroundingDark(bool dark)
{
    if (m_surroundingDark == dark)
        return;
    m_surroundingDark = dark;
    emit surroundingDarkChanged();
    update();
}

QString Themed::fontFamilyFor(QStringView uiFont)
{
    // Generic fontconfig families; the desktop picks the actual face.
    if (uiFont == u"monospaced")
        return QStringLiteral("monospace");
    if (uiFont == u"serif")
        return QStringLiteral("serif");
    // No generic rounded family exists here, so "rounded" keeps the system design.
    return {};
}

// An explicit "dark" or "light" wins; any other appearance text asks the system if its scheme is
// known, and otherwise takes the surroundings.
void Themed::update()
{
    bool dark = false;
    if (m_settings.appearance == u"dark")
        dark = true;
    else if (m_settings.appearance == u"light")
        dark = false;
    else if (m_system && m_system->known())
        dark = m_system->dark();
    else
        dark = m_surroundingDark;

    const Palette palette = Palette::make(m_settings.theme, dark, m_settings.customBase, m_settings.customPalette);
    const QString family = fontFamilyFor(m_settings.uiFont);

    if (m_palette != palette) {
        m_palette = palette;
        emit paletteChanged();
    }
    if (m_dark != dark) {
        m_dark = dark;
        emit darkChanged();
    }
    if (m_fontFamily != family) {
        m_fontFamily = family;
        emit fontFamilyChanged();
    }
    if (m_wrapCode != m_settings.wrapCode) {
        m_wrapCode = m_settings.wrapCode;
        emit wrapCodeChanged();
    }
}

} // namespace ostrel
