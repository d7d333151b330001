/*
 * Turns one pane's settings and the palette into the values its background is drawn with.
 * PaneStyle translates QML's pane names and hands over to `make`, which starts from a plain pane
 * and fills in the layers when there is a picture or a tint to show.
 */
#include "PaneLayers.h"


namespace ostrel {

QColor PaneLayers::paneColorOf(const Palette& palette, BackgroundPane pane)
{
    switch (pane) {
    case BackgroundPane::agents:
        return palette.rail;
    case BackgroundPane::chat:
        return palette.panel;
    case BackgroundPane::workspace:
        break;
    }
    return palette.bg;
}

PaneLayers PaneLayers::make(const ServerSettings& settings, BackgroundPane pane, const Palette& palette,
                            bool pictureShown, bool reduceTransparency)
{
    const PaneEffects& effects = pane == BackgroundPane::agents ? settings.panes.agents
                                 : pane == BackgroundPane::chat ? settings.panes.chat
                                                                : settings.panes.workspace;
    PaneLayers layers;
    layers.paneColor = paneColorOf(palette, pane);
    layers.base = palette.bg;
    // The early return leaves the defaults in place, so opacity, blur and glass have no effect
    // without a background or a tint.
    if (!settings.background && !effects.tint)
        return layers;
    layers.plain = false;
    // A background may be set while the picture is not shown; the tint then lies over `base`
    // alone.
    layers.picture = pictureShown;
    layers.saturation = effects.glass ? 1.5 : 1.0;
    // Glass adds 14 to the blur that was set, so 6 becomes 20.
    layers.blur = double(effects.glass ? effects.blur + 14 : effects.blur);
    layers.tint = effects.tint ? Color::fromHex(*effects.tint) : layers.paneColor;
    layers.tintOpacity = double(effects.opacity) / 100.0;
    // Reduced transparency takes away the highlight here, while the saturation and blur above
    // still follow the setting.
    layers.glass = effects.glass && !reduceTransparency;
    return layers;
}

PaneLayers PaneStyle::layers(const ServerSettings& settings, Pane pane, const Palette& palette, bool pictureShown,
                             bool reduceTransparency)
{
    const BackgroundPane which = pane == Pane::Agents ? BackgroundPane::agents
                                 : pane == Pane::Chat ? BackgroundPane::chat
                                                      : BackgroundPane::workspace;
    return PaneLayers::make(settings, which, palette, pictureShown, reduceTransparency);
}

QUrl PaneStyle::pictureURL(const QUrl& background, bool reduceTransparency)
{
    return reduceTransparency ? QUrl() : background;
}

} // namespace ostrel
