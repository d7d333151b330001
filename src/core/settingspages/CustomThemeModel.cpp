/*
 * Edits a custom theme as a draft kept apart from the saved one. Each edit copies the draft,
 * changes one field and passes the copy to setDraft, which signals only on a real difference;
 * nothing goes to the store before save. refresh resets the draft only when the store's theme
 * differs from the one last seen, so changes to other settings leave an unsaved edit alone.
 */
#include "settingspages/CustomThemeModel.h"

#include "common/Json.h"
#include "settings/HexColor.h"
#include "settings/Palette.h"
#include "settingspages/AppearancePageModel.h"
#include "settingspages/SettingsChanges.h"
#include "store/OstrelStore.h"
#include "store/StoreServer.h"

namespace ostrel {

namespace {

// The index used by bases, baseIndex and chooseBase. custom is left out, so a theme can't be based
// on itself.
constexpr ThemeName kPresets[] = {ThemeName::mono, ThemeName::forest, ThemeName::ocean, ThemeName::ember,
                                  ThemeName::plum};

// The light colours of the draft's base with nothing overridden.
Palette basePalette(const CustomTheme& draft)
{
    return Palette::make(json::enumText(draft.base), false);
}

} // namespace

CustomThemeModel::CustomThemeModel(QObject* parent) : ServerSettingsPage(parent) {}

// A colour the draft doesn't set is taken from its base, so it follows when another base is
// chosen.
QColor CustomThemeModel::accentOf(const CustomTheme& draft)
{
    return draft.accent ? Color::fromHex(*draft.accent) : basePalette(draft).accent;
}

QColor CustomThemeModel::tintOf(const CustomTheme& draft)
{
    return draft.tint ? Color::fromHex(*draft.tint) : basePalette(draft).bg;
}

QStringList CustomThemeModel::bases()
{
    QStringList out;
    for (ThemeName theme : kPresets)
        out.append(AppearancePageModel::themeTitle(theme));
    return out;
}

int CustomThemeModel::baseIndex() const
{
    for (int i = 0; i < int(std::size(kPresets)); ++i) {
        if (kPresets[i] == m_draft.base)
            return i;
    }
    return -1;
}

void CustomThemeModel::refresh()
{
    const CustomTheme saved = store() ? store()->server()->settings().customTheme : CustomTheme{};
    // m_seen lets the first refresh through even when the saved theme equals the default one, so
    // the view is signalled at least once.
    if (m_seen && saved == m_saved)
        return;
    // A new saved theme (the server's answer, another device) replaces any
    // unsaved edit.
    m_seen = true;
    m_saved = saved;
    m_draft = saved;
    emit changed();
}

void CustomThemeModel::setDraft(const CustomTheme& draft)
{
    if (draft == m_draft)
        return;
    m_draft = draft;
    emit changed();
}

void CustomThemeModel::chooseBase(int index)
{
    if (index < 0 || index >= int(std::size(kPresets)))
        return;
    CustomTheme draft = m_draft;
    draft.base = kPresets[index];
    setDraft(draft);
}

void CustomThemeModel::pickAccent(const QColor& colour)
{
    CustomTheme draft = m_draft;
    draft.accent = hexColorText(colour);
    setDraft(draft);
}

void CustomThemeModel::pickTint(const QColor& colour)
{
    CustomTheme draft = m_draft;
    draft.tint = hexColorText(colour);
    setDraft(draft);
}

// Clears the override instead of copying the base's present colour, which would stay fixed when
// the base changes.
void CustomThemeModel::useBaseAccent()
{
    CustomTheme draft = m_draft;
    draft.accent.reset();
    setDraft(draft);
}

void CustomThemeModel::useBaseTint()
{
    CustomTheme draft = m_draft;
    draft.tint.reset();
    setDraft(draft);
}

void CustomThemeModel::save()
{
    if (!canSave())
        return;
    // A refusal or failure becomes the field's problem, shown by the page.
    SettingsChanges(store()).setCustomTheme(m_draft);
}

} // namespace ostrel
