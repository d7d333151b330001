#pragma once
// SystemAppearance: the desktop's light or dark appearance as the window's
// theme sees it. Unknown until its source first answers, then light or dark.
//
// One per app, made by main with the platform's source (tests give a fake) and
// handed to each window. Main thread only.

#include <optional>

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "platform/ColorSchemeSource.h"

namespace ostrel {

class SystemAppearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app makes the one SystemAppearance.")
    Q_PROPERTY(bool known READ known NOTIFY colorSchemeChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY colorSchemeChanged)

public:
    // Takes the source (as a child), starts it and follows it. Without a
    // source the appearance stays unknown.
    explicit SystemAppearance(ColorSchemeSource* source, QObject* parent = nullptr);

    std::optional<ColorScheme> colorScheme() const { return m_scheme; }
    bool known() const { return m_scheme.has_value(); }
    bool dark() const { return m_scheme == ColorScheme::dark; }

    // Notifies only when the value changes.
    void setColorScheme(std::optional<ColorScheme> scheme);

signals:
    void colorSchemeChanged();

private:
    std::optional<ColorScheme> m_scheme;
};

} // namespace ostrel
