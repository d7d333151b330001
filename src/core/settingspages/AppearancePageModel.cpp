/*
 * Turns the server's settings into the texts, indexes and cards the page binds to, and the user's
 * choices back into setting changes. refresh reads the store, runs describe on what it finds and
 * keeps the result in m_texts, signalling only when it differs. The choose, step and set methods
 * go the other way: they hand a value to SettingsChanges and then call settle, without touching
 * m_texts themselves. Choices cross into QML and back as indexes, so the order of the constant
 * tables is part of the contract with the view.
 */
#include "settingspages/AppearancePageModel.h"

#include <algorithm>

#include "common/Json.h"
#include "settingspages/SettingsChanges.h"
#include "store/OstrelStore.h"
#include "store/StoreServer.h"
#include "window/Themed.h"

namespace ostrel {

namespace {

// describe builds the cards in this order and chooseTheme maps a card's index back through the
// same table, so reordering it moves the cards and their meaning together.
constexpr ThemeName kThemes[] = {ThemeName::mono,  ThemeName::forest, ThemeName::ocean,
                                 ThemeName::ember, ThemeName::plum,   ThemeName::custom};
constexpr Appearance kAppearances[] = {Appearance::system, Appearance::light, Appearance::dark};
// uiFonts lists its titles by hand in this same order; a font added or moved here must be added or
// moved there too, or the user picks one font and gets another.
constexpr UIFontChoice kFonts[] = {UIFontChoice::system, UIFontChoice::rounded, UIFontChoice::serif,
                                   UIFontChoice::monospaced};

// Gives -1 for a value that is not in the table, which leaves the control with nothing selected.
template <class E, size_t N>
int indexIn(const E (&values)[N], E value)
{
    const auto* at = std::find(std::begin(values), std::end(values), value);
    return at == std::end(values) ? -1 : int(at - std::begin(values));
}

} // namespace

AppearancePageModel::AppearancePageModel(QObject* parent) : ServerSettingsPage(parent) {}

// A save under way locks the first sections until it ends, but not the panes, which need only a
// workspace.
std::pair<bool, bool> AppearancePageModel::enabled(const SettingsSaving& saving, bool hasWorkspace)
{
    return {saving.isIdle() && hasWorkspace, hasWorkspace};
}

// Steps first and then clamps, so 150 increases to 160 and a further increase stays at 160. Reset
// ignores the value and falls through to the normal size.
qint64 AppearancePageModel::steppedSize(qint64 value, SizeStep step)
{
    switch (step) {
    case SizeStep::Decrease:
        return std::max(value - sizeStep, smallestSize);
    case SizeStep::Increase:
        return std::min(value + sizeStep, largestSize);
    case SizeStep::Reset:
        break;
    }
    return normalSize;
}

// For "Chat" at 100 the title is "Chat font size", the value "100%", the button names end in "chat
// font size", and reset is off because the size is already normal.
FontSizeRow AppearancePageModel::sizeRow(const QString& label, qint64 value)
{
    FontSizeRow row;
    const QString named = label.toLower() + QStringLiteral(" font size");
    row.title = label + QStringLiteral(" font size");
    row.value = QString::number(value) + u'%';
    // Values off the grid of tens step onto it; beyond the limits only back.
    row.canDecrease = value > smallestSize;
    row.canIncrease = value < largestSize;
    row.canReset = value != normalSize;
    row.decreaseName = QStringLiteral("Decrease ") + named;
    row.increaseName = QStringLiteral("Increase ") + named;
    row.resetName = QStringLiteral("Reset ") + named;
    return row;
}

QString AppearancePageModel::themeTitle(ThemeName theme)
{
    switch (theme) {
    case ThemeName::mono:
        return QStringLiteral("Monotone");
    case ThemeName::forest:
        return QStringLiteral("Forest");
    case ThemeName::ocean:
        return QStringLiteral("Ocean");
    case ThemeName::ember:
        return QStringLiteral("Ember");
    case ThemeName::plum:
        return QStringLiteral("Plum");
    case ThemeName::custom:
        break;
    }
    return QStringLiteral("Custom");
}

QStringList AppearancePageModel::uiFonts()
{
    return {QStringLiteral("System"), QStringLiteral("Rounded"), QStringLiteral("Serif"),
            QStringLiteral("Monospaced")};
}

// One family for each entry of kFonts, in its order, so that an index into uiFonts fits here too.
QStringList AppearancePageModel::uiFontFamilies()
{
    QStringList out;
    for (UIFontChoice font : kFonts)
        out.append(Themed::fontFamilyFor(json::enumText(font)));
    return out;
}

QStringList AppearancePageModel::saveFields()
{
    return {QStringLiteral("appearance"), QStringLiteral("theme"),      QStringLiteral("customTheme"),
            QStringLiteral("uiFont"),     QStringLiteral("fontSizes"),  QStringLiteral("wrapCode"),
            QStringLiteral("showRunsOn"), QStringLiteral("background")};
}

AppearancePageTexts AppearancePageModel::describe(const ServerSettings& settings, const SettingsSaving& saving,
                                                  bool hasWorkspace, bool dark)
{
    AppearancePageTexts out;
    std::tie(out.sectionsEnabled, out.panesEnabled) = enabled(saving, hasWorkspace);
    out.appearanceIndex = indexIn(kAppearances, settings.appearance);
    out.uiFontIndex = indexIn(kFonts, settings.uiFont);
    out.customShown = settings.theme == ThemeName::custom;
    out.agentsRow = sizeRow(QStringLiteral("Agent list"), settings.fontSizes.agents);
    out.chatRow = sizeRow(QStringLiteral("Chat"), settings.fontSizes.chat);
    out.wrapCode = settings.wrapCode;
    // The setting is absent when the server sends none: the switch then shows on but can't be
    // used, and the footer gives the reason only when there is a workspace.
    out.showRunsOn = settings.showRunsOn.value_or(true);
    out.showRunsOnEnabled = settings.showRunsOn.has_value();
    if (hasWorkspace && !settings.showRunsOn)
        out.agentListFooter = QStringLiteral("Update Ostrel’s server to change this.");
    if (!settings.background)
        out.panesFooter = QStringLiteral("Without a background image, a pane changes only once you pick its own tint.");
    const QString base = json::enumText(settings.customTheme.base);
    for (ThemeName theme : kThemes) {
        ThemeCard card;
        card.theme = theme;
        card.title = themeTitle(theme);
        card.selected = theme == settings.theme;
        card.preview = Palette::make(json::enumText(theme), dark, base, settings.customPalette);
        out.cards.append(card);
    }
    return out;
}

// Of the page's texts only the card previews depend on this, so refresh has to run again for them
// to be redrawn in the other mode.
void AppearancePageModel::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit darkChanged();
    refresh();
}

// Without a store the page is described from default settings and no workspace, which disables its
// sections. Comparing the whole result keeps store changes that don't concern this page from
// waking its bindings.
void AppearancePageModel::refresh()
{
    OstrelStore* s = store();
    const AppearancePageTexts texts = s ? describe(s->server()->settings(), s->server()->settingsSaving(), s->server()->workspace().has_value(), m_dark)
                                        : describe(ServerSettings{}, SettingsSaving{}, false, m_dark);
    if (texts == m_texts)
        return;
    m_texts = texts;
    emit changed();
}

// Signals even though m_texts may be the same, because refresh stays silent then and the control
// would keep the position the user gave it.
void AppearancePageModel::settle()
{
    // A refused or failed save leaves the store's value as it was: the
    // control the user moved is drawn from it again.
    emit changed();
}

// An index outside the table, such as the -1 of an empty selection, changes nothing.
void AppearancePageModel::chooseAppearance(int index)
{
    if (index < 0 || index >= int(std::size(kAppearances)))
        return;
    SettingsChanges(store()).setAppearance(kAppearances[index]);
    settle();
}

void AppearancePageModel::chooseTheme(int index)
{
    if (index < 0 || index >= int(std::size(kThemes)))
        return;
    SettingsChanges(store()).setTheme(kThemes[index]);
    settle();
}

void AppearancePageModel::chooseUIFont(int index)
{
    if (index < 0 || index >= int(std::size(kFonts)))
        return;
    SettingsChanges(store()).setUIFont(kFonts[index]);
    settle();
}

// Both sizes travel as one setting, so the step is made in a copy of the current pair and the size
// that was not stepped goes back unchanged.
void AppearancePageModel::stepSize(SizeMember member, SizeStep step)
{
    if (!store())
        return;
    FontSizes sizes = store()->server()->settings().fontSizes;
    qint64& value = member == SizeMember::Agents ? sizes.agents : sizes.chat;
    value = steppedSize(value, step);
    SettingsChanges(store()).setFontSizes(sizes);
    settle();
}

void AppearancePageModel::setWrapCode(bool wrap)
{
    SettingsChanges(store()).setWrapCode(wrap);
    settle();
}

void AppearancePageModel::setShowRunsOn(bool show)
{
    SettingsChanges(store()).setShowRunsOn(show);
    settle();
}

} // namespace ostrel
