#pragma once
// Palette: the seventeen colours of a theme in light or dark, and the one
// parser of "#RRGGBB" colour texts (`Color::fromHex`).
//
// Plain values and pure functions, safe on any thread. The built-in tables are
// made once and shared.
//
// Themes and custom colours are given by their raw texts ("mono", "custom",
// the palette keys "bg" … "ok"), as the server's settings carry them.

#include <optional>

#include <QColor>
#include <QObject>
#include <QMap>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "model/ServerSettings.h" // CustomPalette

namespace ostrel {

struct Color {
    // "#RRGGBB" or "RRGGBB" in either case; anything else gives grey 9D9D9D.
    // Never fails.
    static QColor fromHex(QStringView text);
    // The colour of a 0xRRGGBB value, opaque.
    static QColor fromRgb(quint32 value);
};

struct Palette {
    Q_GADGET
    QML_VALUE_TYPE(themePalette)
    Q_PROPERTY(QColor bg MEMBER bg CONSTANT)
    Q_PROPERTY(QColor rail MEMBER rail CONSTANT)
    Q_PROPERTY(QColor panel MEMBER panel CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor ink MEMBER ink CONSTANT)
    Q_PROPERTY(QColor muted MEMBER muted CONSTANT)
    Q_PROPERTY(QColor faint MEMBER faint CONSTANT)
    Q_PROPERTY(QColor line MEMBER line CONSTANT)
    Q_PROPERTY(QColor lineSoft MEMBER lineSoft CONSTANT)
    Q_PROPERTY(QColor hover MEMBER hover CONSTANT)
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
    Q_PROPERTY(QColor accentInk MEMBER accentInk CONSTANT)
    Q_PROPERTY(QColor accentWash MEMBER accentWash CONSTANT)
    Q_PROPERTY(QColor ok MEMBER ok CONSTANT)
    Q_PROPERTY(QColor danger MEMBER danger CONSTANT)
    Q_PROPERTY(QColor dangerWash MEMBER dangerWash CONSTANT)
    Q_PROPERTY(QColor warn MEMBER warn CONSTANT)
    Q_PROPERTY(bool dark MEMBER dark CONSTANT)

public:
    QColor bg, rail, panel, surface, ink, muted, faint, line, lineSoft, hover, accent, accentInk, accentWash, ok;
    QColor danger, dangerWash, warn;
    bool dark = false;

    // The light mono palette, which views see before any theme applies.
    Palette();

    // `theme` is a theme name; "custom" takes its rows from `customBase` and
    // lets `custom` override them for the appearance shown. A theme without
    // a table row falls back to mono.
    static Palette make(QStringView theme, bool dark, QStringView customBase = u"mono",
                        const std::optional<CustomPalette>& custom = std::nullopt);

    // The fixed colour of a storage category ("chats", "attachments",
    // "health", "workspace", "history", "other") for this palette's
    // appearance; an unknown category gets the colour of "other".
    Q_INVOKABLE QColor accentColor(const QString& category) const;

    bool operator==(const Palette&) const = default;

private:
    struct Blank {};
    explicit Palette(Blank) {}
};

} // namespace ostrel
