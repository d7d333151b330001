#pragma once
// Themed: turns theme settings and the desktop's appearance into what the
// views below draw with: the palette, light or dark, the interface font and
// whether code wraps.
//
// Made by a window's root (and again by each sheet, which does not inherit the
// window's values); it follows its settings and the system appearance as they
// change. Main thread only. Every property notifies only on a real change.

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "settings/Palette.h"
#include "settings/SystemAppearance.h"
#include "settings/ThemeSettings.h"

namespace ostrel {

class Themed : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrel::ThemeSettings settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(ostrel::SystemAppearance* systemAppearance READ systemAppearance WRITE setSystemAppearance NOTIFY
                   systemAppearanceChanged)
    Q_PROPERTY(bool surroundingDark READ surroundingDark WRITE setSurroundingDark NOTIFY surroundingDarkChanged)
    Q_PROPERTY(ostrel::Palette palette READ palette NOTIFY paletteChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY fontFamilyChanged)
    Q_PROPERTY(bool wrapCode READ wrapCode NOTIFY wrapCodeChanged)
    // The desktop's motion and transparency preferences; off without a system
    // appearance. Animations show their end state under reduced motion.
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency NOTIFY reduceTransparencyChanged)

public:
    explicit Themed(QObject* parent = nullptr);

    ThemeSettings settings() const { return m_settings; }
    void setSettings(const ThemeSettings& settings);

    SystemAppearance* systemAppearance() const { return m_system; }
    void setSystemAppearance(SystemAppearance* system);

    // The scheme where the theme is placed; counts only while the system's
    // appearance is unknown.
    bool surroundingDark() const { return m_surroundingDark; }
    void setSurroundingDark(bool dark);

    Palette palette() const { return m_palette; }
    bool dark() const { return m_dark; }
    // Empty for the system design: the surrounding font stays.
    QString fontFamily() const { return m_fontFamily; }
    bool wrapCode() const { return m_wrapCode; }
    bool reduceMotion() const { return m_system && m_system->reduceMotion(); }
    bool reduceTransparency() const { return m_system && m_system->reduceTransparency(); }

    // The font family of an interface font choice; empty for "system" and for
    // choices this desktop has no design for.
    static QString fontFamilyFor(QStringView uiFont);

signals:
    void settingsChanged();
    void systemAppearanceChanged();
    void surroundingDarkChanged();
    void paletteChanged();
    void darkChanged();
    void fontFamilyChanged();
    void wrapCodeChanged();
    void reduceMotionChanged();
    void reduceTransparencyChanged();

private:
    void update();

    ThemeSettings m_settings;
    QPointer<SystemAppearance> m_system;
    QList<QMetaObject::Connection> m_systemConnections;
    bool m_surroundingDark = false;

    Palette m_palette;
    bool m_dark = false;
    QString m_fontFamily;
    bool m_wrapCode = true;
};

} // namespace ostrel
