#pragma once
// SystemAppearance: the desktop's light or dark appearance as the window's
// theme sees it (unknown until its source first answers, then light or dark),
// and its motion and transparency preferences (off until told otherwise;
// this desktop has no transparency preference, so only tests set it).
//
// One per app, made by main with the platform's source (tests give a fake) and
// handed to each window. Main thread only.

#include <optional>

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "platform/ColorSchemeSource.h"
#include "platform/ReduceMotionSource.h"

namespace ostrel {

class SystemAppearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app makes the one SystemAppearance.")
    Q_PROPERTY(bool known READ known NOTIFY colorSchemeChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY colorSchemeChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency NOTIFY reduceTransparencyChanged)

public:
    // Takes the source (as a child), starts it and follows it. Without a
    // source the appearance stays unknown.
    explicit SystemAppearance(ColorSchemeSource* source, QObject* parent = nullptr);

    std::optional<ColorScheme> colorScheme() const { return m_scheme; }
    bool known() const { return m_scheme.has_value(); }
    bool dark() const { return m_scheme == ColorScheme::dark; }

    // Notifies only when the value changes.
    void setColorScheme(std::optional<ColorScheme> scheme);

    // Takes the source (as a child), starts it and follows it.
    void setMotionSource(ReduceMotionSource* source);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    bool reduceTransparency() const { return m_reduceTransparency; }
    void setReduceTransparency(bool reduce);

signals:
    void colorSchemeChanged();
    void reduceMotionChanged();
    void reduceTransparencyChanged();

private:
    std::optional<ColorScheme> m_scheme;
    bool m_reduceMotion = false;
    bool m_reduceTransparency = false;
};

} // namespace ostrel
