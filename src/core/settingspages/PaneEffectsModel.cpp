/*
 * Edits how one pane covers the background, turning stored effects into display values and user
 * input back into stored effects. Reading runs from the store through effects() and describe()
 * into m_texts, which the getters return, and changed goes out only when those texts differ. The
 * setters copy the current effects, alter one field and pass the whole set to apply(), which
 * drafts it at once and schedules the save. The selected pane and the palette feed both the texts
 * and the save field, so changing either ends in refresh().
 */
#include "settingspages/PaneEffectsModel.h"

#include <cmath>

#include "platform/Scheduler.h"
#include "settings/ViewServices.h"
#include "settings/HexColor.h"
#include "settingspages/SettingsChanges.h"
#include "store/OstrelStore.h"
#include "store/StoreServer.h"

namespace ostrel {

PaneEffectsModel::PaneEffectsModel(QObject* parent) : ServerSettingsPage(parent), m_scheduler(nullptr) {}

// The texts are filled here, so the getters give the agent list with default effects before any
// store is read.
PaneEffectsModel::PaneEffectsModel(Scheduler& scheduler, QObject* parent)
    : ServerSettingsPage(parent), m_scheduler(&scheduler)
{
    m_texts = describe(m_pane, PaneEffects{}, m_palette);
}

PaneEffectsModel::~PaneEffectsModel() = default;

Scheduler* PaneEffectsModel::scheduler() const
{
    if (m_scheduler)
        return m_scheduler;
    // Looked up at each call, so services handed over after construction are still found.
    return m_services ? m_services->parts().scheduler : nullptr;
}

PaneEffectsTexts PaneEffectsModel::describe(BackgroundPane pane, const PaneEffects& effects, const Palette& palette)
{
    PaneEffectsTexts out;
    switch (pane) {
    case BackgroundPane::agents:
        out.title = QStringLiteral("Agent list");
        out.well = palette.rail;
        break;
    case BackgroundPane::chat:
        out.title = QStringLiteral("Chat");
        out.well = palette.panel;
        break;
    case BackgroundPane::workspace:
        out.title = QStringLiteral("Workspace");
        out.well = palette.bg;
        break;
    }
    out.opacity = effects.opacity;
    out.blur = effects.blur;
    out.glass = effects.glass;
    out.tintSet = effects.tint.has_value();
    // A tint replaces the palette colour chosen above, so the switch must run first.
    if (effects.tint)
        out.well = Color::fromHex(*effects.tint);
    out.opacityText = QString::number(effects.opacity) + u'%';
    out.blurText = QString::number(effects.blur) + QStringLiteral(" px");
    // Compares the whole set, so one differing field is enough to offer a reset.
    out.canReset = effects != PaneEffects{};
    return out;
}

qint64 PaneEffectsModel::wholeValue(double position)
{
    // llround has no defined result for NaN or infinity, so these become 0. Otherwise 12.4 gives
    // 12 and 12.5 gives 13.
    if (!std::isfinite(position))
        return 0;
    return qint64(std::llround(position));
}

void PaneEffectsModel::setPane(BackgroundPane pane)
{
    if (pane == m_pane)
        return;
    // Set before the signal, because pane, saveField and effects() all read m_pane.
    m_pane = pane;
    emit paneChanged();
    refresh();
}

void PaneEffectsModel::setPaneIndex(int index)
{
    // An index outside the range from agents to workspace is ignored, so the cast below yields a
    // pane that describe() handles.
    if (index >= int(BackgroundPane::agents) && index <= int(BackgroundPane::workspace))
        setPane(BackgroundPane(index));
}

void PaneEffectsModel::setPalette(const Palette& palette)
{
    if (palette == m_palette)
        return;
    m_palette = palette;
    emit paneChanged();
    refresh();
}

QString PaneEffectsModel::saveField() const
{
    return SettingsField::forPane(m_pane).key();
}

PaneEffects PaneEffectsModel::effects() const
{
    return store() ? SettingsChanges::paneOf(store()->server()->settings(), m_pane) : PaneEffects{};
}

void PaneEffectsModel::refresh()
{
    const PaneEffectsTexts texts = describe(m_pane, effects(), m_palette);
    if (texts == m_texts)
        return;
    m_texts = texts;
    emit changed();
}

void PaneEffectsModel::apply(const PaneEffects& effects)
{
    OstrelStore* owner = store();
    if (!owner)
        return;
    SettingsChanges(owner).draftPane(effects, m_pane);
    if (m_pendingCancelled)
        *m_pendingCancelled = true;
    // The scheduled save shares this flag with the model, so it can still be read after the model
    // is gone.
    auto cancelled = std::make_shared<bool>(false);
    m_pendingCancelled = cancelled;
    // The save outlives this page: it holds the store weakly and the values.
    QPointer<OstrelStore> weakStore(owner);
    // Copied now, because m_pane may name another pane by the time the save runs.
    const BackgroundPane pane = m_pane;
    Scheduler* scheduler = this->scheduler();
    if (!scheduler)
        return;
    scheduler->after(quietPeriod, owner, [weakStore, pane, effects, cancelled] {
        if (*cancelled || !weakStore)
            return;
        SettingsChanges(weakStore.data()).savePane(pane, effects);
    });
}

void PaneEffectsModel::setOpacity(double position)
{
    PaneEffects next = effects();
    next.opacity = wholeValue(position);
    // Slider steps that round to the present value do nothing: with opacity 40, position 40.3
    // neither drafts nor restarts the wait.
    if (next != effects())
        apply(next);
}

void PaneEffectsModel::setBlur(double position)
{
    PaneEffects next = effects();
    next.blur = wholeValue(position);
    if (next != effects())
        apply(next);
}

void PaneEffectsModel::setGlass(bool glass)
{
    PaneEffects next = effects();
    next.glass = glass;
    apply(next);
}

void PaneEffectsModel::pickTint(const QColor& colour)
{
    PaneEffects next = effects();
    next.tint = hexColorText(colour);
    apply(next);
}

void PaneEffectsModel::useTheme()
{
    PaneEffects next = effects();
    // Only the tint goes; opacity, blur and glass stay, and the well falls back to the palette's
    // colour.
    next.tint.reset();
    apply(next);
}

void PaneEffectsModel::reset()
{
    apply(PaneEffects{});
}

} // namespace ostrel
