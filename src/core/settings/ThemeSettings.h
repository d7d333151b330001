#pragma once
// ThemeSettings: the part of the server's settings that the window's theme
// reads, by the settings' raw texts. The store's settings convert to it
// (`from`); until a store is connected the window uses the defaults below.

#include <optional>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "settings/Palette.h"

namespace ostrel {

struct ThemeSettings {
    Q_GADGET
    QML_VALUE_TYPE(themeSettings)
    Q_PROPERTY(QString theme MEMBER theme)
    Q_PROPERTY(QString appearance MEMBER appearance)
    Q_PROPERTY(QString uiFont MEMBER uiFont)
    Q_PROPERTY(bool wrapCode MEMBER wrapCode)
    Q_PROPERTY(QString customBase MEMBER customBase)

public:
    QString theme = QStringLiteral("mono");        // mono, forest, ocean, ember, plum, custom
    QString appearance = QStringLiteral("system"); // system, light, dark
    QString uiFont = QStringLiteral("system");     // system, rounded, serif, monospaced
    bool wrapCode = true;
    QString customBase = QStringLiteral("mono"); // the custom theme's base
    std::optional<CustomPalette> customPalette;

    bool operator==(const ThemeSettings&) const = default;

    static ThemeSettings from(const ServerSettings& settings)
    {
        ThemeSettings out;
        out.theme = json::enumText(settings.theme);
        out.appearance = json::enumText(settings.appearance);
        out.uiFont = json::enumText(settings.uiFont);
        out.wrapCode = settings.wrapCode;
        out.customBase = json::enumText(settings.customTheme.base);
        out.customPalette = settings.customPalette;
        return out;
    }
};

} // namespace ostrel
