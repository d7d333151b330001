/*
 * Builds a theme's colours from constant tables. make picks a row by theme name, takes its light
 * or dark half, lays any custom colours over it and adds the danger and warning colours, which
 * depend on the appearance alone. Custom texts pass through Color::fromHex and parseHex, so a bad
 * text costs one grey colour and not the whole palette. accentColor later reads a separate table,
 * using the appearance that make stored in the palette.
 */
#include "settings/Palette.h"

#include <array>
#include <utility>

namespace ostrel {

namespace {

// The fourteen theme colours, bg to ok, in field order.
using Row = std::array<quint32, 14>;

// A number's position alone decides its field: make copies index 0 to bg and index 13 to ok. The
// rows, customKeys and the assignments in make must therefore change together.
struct ThemeRow {
    std::u16string_view name;
    Row light;
    Row dark;
};

// clang-format off
constexpr std::array themeRows{
    ThemeRow{u"mono",
        {0xF5F5F4, 0xEDEDEC, 0xFAFAFA, 0xFFFFFF, 0x1B1B1B, 0x6B6B6B, 0x9D9D9D, 0xDCDCDB, 0xE8E8E7, 0xE5E5E4, 0x1F1F1F, 0xFFFFFF, 0xEBEBEA, 0x3F7D4E},
        {0x141414, 0x111111, 0x191919, 0x202020, 0xE8E8E8, 0xA0A0A0, 0x6E6E6E, 0x2E2E2E, 0x262626, 0x282828, 0xECECEC, 0x141414, 0x2B2B2B, 0x8FC59A}},
    ThemeRow{u"forest",
        {0xF4F3EE, 0xECEBE4, 0xFAF9F6, 0xFFFFFF, 0x1C201B, 0x667062, 0x9AA195, 0xDDDCD3, 0xE8E7DF, 0xE4E3DB, 0x2F6B3A, 0xFFFFFF, 0xE2ECDE, 0x2F6B3A},
        {0x131714, 0x111411, 0x181C19, 0x1F2520, 0xE3E8E0, 0x9BA697, 0x6B7568, 0x2D352D, 0x252C25, 0x262E27, 0xA9CE99, 0x13200F, 0x253424, 0xA9CE99}},
    ThemeRow{u"ocean",
        {0xF2F4F6, 0xE9EDF1, 0xF9FAFB, 0xFFFFFF, 0x1A1F26, 0x5F6B78, 0x95A0AB, 0xD8DEE5, 0xE5E9EE, 0xE1E6EC, 0x2457A6, 0xFFFFFF, 0xE1E9F6, 0x2F7A4A},
        {0x12161B, 0x0F1317, 0x171C22, 0x1E252D, 0xE1E7EE, 0x98A4B1, 0x67727E, 0x2A333D, 0x232B34, 0x252E38, 0x9CBCF0, 0x0F1A2B, 0x1F2B3D, 0x8FC59A}},
    ThemeRow{u"ember",
        {0xF6F3EF, 0xEEE9E3, 0xFBF9F6, 0xFFFFFF, 0x221C17, 0x75685C, 0xA99D91, 0xE0D8CF, 0xEBE5DE, 0xE7E0D8, 0xB4532A, 0xFFFFFF, 0xF6E3D8, 0x3F7D4E},
        {0x181411, 0x14110E, 0x1D1915, 0x25201B, 0xECE4DC, 0xAB9D90, 0x75695E, 0x362E27, 0x2C2520, 0x2E2721, 0xF0A77F, 0x2A140A, 0x3A2A20, 0x8FC59A}},
    ThemeRow{u"plum",
        {0xF5F3F6, 0xECE9EF, 0xFAF9FB, 0xFFFFFF, 0x1F1A24, 0x6C6377, 0xA199AB, 0xDDD8E3, 0xE8E4EC, 0xE4DFE9, 0x6B3FA0, 0xFFFFFF, 0xEBE2F5, 0x3F7D4E},
        {0x161319, 0x121015, 0x1B181F, 0x231F28, 0xE8E2EE, 0xA69EB0, 0x706879, 0x322C39, 0x29242F, 0x2B2531, 0xC7A6EF, 0x1E1230, 0x2F2540, 0x8FC59A}},
};
// clang-format on

// Custom-palette keys of the fourteen theme colours, in field order.
constexpr std::array<std::u16string_view, 14> customKeys{
    u"bg", u"rail", u"panel", u"surface", u"ink", u"muted", u"faint",
    u"line", u"line-soft", u"hover", u"accent", u"accent-ink", u"accent-wash", u"ok",
};

constexpr quint32 unreadableColour = 0x9D9D9D;

struct StorageColour {
    std::u16string_view category;
    quint32 light;
    quint32 dark;
};

// "other" must stay last, because accentColor takes the last entry for a category it doesn't find.
constexpr std::array storageColours{
    StorageColour{u"chats", 0x257DE0, 0x338CED},
    StorageColour{u"attachments", 0xF47230, 0xE76624},
    StorageColour{u"health", 0x00B894, 0x00A888},
    StorageColour{u"workspace", 0xF2A600, 0xD28E05},
    StorageColour{u"history", 0xEE7FAC, 0xE24D8B},
    StorageColour{u"other", 0xA3A3A3, 0x6B6B6B},
};

QStringView view(std::u16string_view s)
{
    return QStringView(s.data(), qsizetype(s.size()));
}

// Names match exactly, letter case included. The fallback is whichever row stands first, so mono
// must keep that place.
const ThemeRow& rowFor(QStringView theme)
{
    for (const ThemeRow& row : themeRows) {
        if (view(row.name) == theme)
            return row;
    }
    return themeRows.front();
}

// QChar's own digit test would also accept digits of other scripts, so the ASCII ranges are
// spelled out.
bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// One leading # is dropped before the length is checked, so "#2457A6" and "2457A6" read alike,
// while "##2457A" fails on its second #.
std::optional<quint32> parseHex(QStringView text)
{
    if (text.startsWith(u'#'))
        text = text.mid(1);
    // Every text that passes is ASCII, so six code units are six characters.
    if (text.size() != 6)
        return std::nullopt;
    // A sign takes one of the six places: "+A0B0C" reads as 0x0A0B0C, "-00000" as zero, and
    // "-00001" is refused.
    bool negative = false;
    QStringView digits = text;
    if (digits.front() == u'+' || digits.front() == u'-') {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    // At most six digits arrive here, so the value ends at 0xFFFFFF and can't overflow.
    quint32 value = 0;
    for (QChar c : digits) {
        if (!isHexDigit(c))
            return std::nullopt;
        value = value * 16 + quint32(QStringView(&c, 1).toUInt(nullptr, 16));
    }
    // An unsigned number reads with a minus sign only when it is zero.
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

} // namespace

QColor Color::fromRgb(quint32 value)
{
    // Each channel is shifted down and masked to eight bits: 0x2457A6 gives red 36, green 87 and
    // blue 166. Bits above the lowest 24 are ignored.
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QColor Color::fromHex(QStringView text)
{
    return fromRgb(parseHex(text).value_or(unreadableColour));
}

// Views read palettes as values, and each read starts from a default one:
// making it allocates nothing.
Palette::Palette()
    : Palette(make(u"mono", false))
{
}

Palette Palette::make(QStringView theme, bool dark, QStringView customBase, const std::optional<CustomPalette>& custom)
{
    const bool isCustom = theme == u"custom";
    const ThemeRow& row = rowFor(isCustom ? customBase : theme);
    const Row& values = dark ? row.dark : row.light;

    // Stays null for a built-in theme even when the caller passes custom colours. Otherwise it
    // points into the caller's map, which is read only during this call.
    const QMap<QString, QString>* overrides = nullptr;
    if (isCustom && custom)
        overrides = dark ? &custom->dark : &custom->light;

    std::array<QColor, 14> colours;
    for (size_t i = 0; i < colours.size(); ++i) {
        colours[i] = Color::fromRgb(values[i]);
        // The keys are made only for a custom palette, which names its colours.
        if (!overrides)
            continue;
        // A missing key keeps the base theme's colour; a key with an unreadable text gives the
        // grey instead.
        const auto found = overrides->constFind(view(customKeys[i]).toString());
        if (found != overrides->cend())
            colours[i] = Color::fromHex(*found);
    }

    // The default constructor itself calls make, so a plain Palette here would recurse without
    // end. Blank leaves the colours invalid, so each one must be set below.
    Palette p{Blank{}};
    p.bg = colours[0];
    p.rail = colours[1];
    p.panel = colours[2];
    p.surface = colours[3];
    p.ink = colours[4];
    p.muted = colours[5];
    p.faint = colours[6];
    p.line = colours[7];
    p.lineSoft = colours[8];
    p.hover = colours[9];
    p.accent = colours[10];
    p.accentInk = colours[11];
    p.accentWash = colours[12];
    p.ok = colours[13];
    p.danger = Color::fromRgb(dark ? 0xF2A39B : 0xB3261E);
    p.dangerWash = Color::fromRgb(dark ? 0x3A2422 : 0xFBE9E7);
    p.warn = Color::fromRgb(dark ? 0xE6C27A : 0x9A6700);
    p.dark = dark;
    return p;
}

QColor Palette::accentColor(const QString& category) const
{
    const StorageColour* found = &storageColours.back();
    for (const StorageColour& c : storageColours) {
        if (view(c.category) == category)
            found = &c;
    }
    return Color::fromRgb(dark ? found->dark : found->light);
}

} // namespace ostrel
