/*
 * Derives control colours and opacities from a palette, with the contrast ratio as the common
 * measure. The button functions pick colours by state; a look due the disabled opacity goes
 * through `disabledOpacityFor`, which fades label and fill over four panes and raises the opacity
 * where the label would stop reading. `legible` and `selection` search in the same way, but over
 * colour mixes instead of opacities.
 */
#include "ControlLooks.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

double ControlLooks::textButtonOpacity(ButtonStyle style, bool enabled, bool pressed)
{
    switch (style) {
    case ButtonStyle::Primary:
    case ButtonStyle::Small:
        // Disabled is tested first, so a button both disabled and pressed gets 0.45, not 0.75.
        return !enabled ? disabledOpacity : pressed ? pressedOpacity : 1.0;
    case ButtonStyle::Chip:
    case ButtonStyle::Pressed:
        break;
    }
    return 1.0;
}

namespace {

double channel(double c)
{
    // Undoes the sRGB curve, linear near black and a power above it, because luminance adds up
    // only in linear light: 0.5 becomes about 0.214.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    // The weights sum to 1, so white gives 1 and black 0. Alpha is ignored; callers lay
    // translucent colours over something first where that matters.
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QColor mix(const QColor& from, const QColor& to, double t)
{
    // `t` runs from 0 (`from`) to 1 (`to`). The result is opaque whatever the alphas of the two
    // colours.
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

// `top` laid over the opaque `below`, as its alpha shows it.
QColor over(const QColor& top, const QColor& below)
{
    return mix(below, top, top.alphaF());
}

// The least opacity from the disabled one up at which `label` on `fill`,
// both faded over `pane`, still reads at the disabled contrast.
double leastOpacity(const QColor& label, const QColor& fill, const QColor& pane)
{
    const auto reads = [&](double opacity) {
        return ControlLooks::fadedContrast(label, fill, pane, opacity) >= ControlLooks::disabledContrast;
    };
    if (reads(ControlLooks::disabledOpacity))
        return ControlLooks::disabledOpacity;
    // Even undimmed the label falls short, so it is not dimmed at all.
    if (!reads(1))
        return 1;
    // Throughout the bisection `low` fails and `high` reads. Twenty halvings of the 0.55 range
    // leave a gap below 0.000001, and `high` is the side used: 0.5312 would be returned as 0.54.
    double low = ControlLooks::disabledOpacity;
    double high = 1;
    for (int i = 0; i < 20; ++i) {
        const double t = (low + high) / 2;
        (reads(t) ? high : low) = t;
    }
    // Two decimals, rounded up, so the figure stays readable and still reaches it.
    return std::min(1.0, std::ceil(high * 100) / 100);
}

} // namespace

double ControlLooks::fadedContrast(const QColor& label, const QColor& fill, const QColor& pane, double opacity)
{
    // The order matters: the fill is laid on the pane, the label on that face, and only then are
    // both faded towards the pane, as one control. At opacity 0 both equal the pane and the ratio
    // is 1.
    const QColor face = over(fill, pane);
    const QColor ink = over(label, face);
    return contrast(mix(pane, ink, opacity), mix(pane, face, opacity));
}

double ControlLooks::disabledOpacityFor(const Palette& palette, const QColor& label, const QColor& fill)
{
    double opacity = disabledOpacity;
    // The caller does not say which pane the control is on, so the most demanding one decides:
    // needs of 0.45, 0.45, 0.6 and 0.5 give 0.6.
    for (const QColor& pane : {palette.bg, palette.rail, palette.panel, palette.surface})
        opacity = std::max(opacity, leastOpacity(label, fill, pane));
    return opacity;
}

double ControlLooks::disabledOpacityOn(const QColor& label, const QColor& background)
{
    // `over` needs an opaque base, so the background without its alpha serves as the pane beneath
    // itself.
    QColor pane = background;
    pane.setAlphaF(1);
    return leastOpacity(label, background, pane);
}

double ControlLooks::contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps the divisor above zero and sets the top of the range: white on black is 1.05
    // / 0.05 = 21. Sorting by luminance makes the argument order irrelevant.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ControlLooks::legible(const QColor& text, const QColor& background, double minimum)
{
    if (contrast(text, background) >= minimum)
        return text;
    // Black on a light background, white on a dark one: whichever reads better.
    const QColor end = contrast(Qt::black, background) >= contrast(Qt::white, background) ? QColor(Qt::black)
                                                                                          : QColor(Qt::white);
    // Out of reach even for the better extreme, which is then the best answer there is.
    if (contrast(end, background) < minimum)
        return end;
    // `low` stands for a mix that fails (0 is `text`) and `high` for one that reaches the minimum
    // (1 is `end`), so the result must come from `high`.
    double low = 0;
    double high = 1;
    for (int i = 0; i < 24; ++i) {
        const double t = (low + high) / 2;
        (contrast(mix(text, end, t), background) >= minimum ? high : low) = t;
    }
    QColor out = mix(text, end, high);
    // `mix` returns an opaque colour, so the text's own alpha is put back.
    out.setAlphaF(text.alphaF());
    return out;
}

QColor ControlLooks::selection(const Palette& palette)
{
    constexpr double minimum = 1.5;
    if (contrast(palette.accentWash, palette.surface) >= minimum)
        return palette.accentWash;
    // When the full accent also falls short, it is returned as it is; the search below needs an
    // upper end that passes.
    if (contrast(palette.accent, palette.surface) < minimum)
        return palette.accent;
    double low = 0;
    double high = 1;
    for (int i = 0; i < 24; ++i) {
        const double t = (low + high) / 2;
        (contrast(mix(palette.accentWash, palette.accent, t), palette.surface) >= minimum ? high : low) = t;
    }
    return mix(palette.accentWash, palette.accent, high);
}

TextButtonLook ControlLooks::textButton(const Palette& palette, ButtonStyle style, bool enabled, bool pressed, bool danger)
{
    TextButtonLook look;
    // A default QColor is invalid, not transparent, so fill and border are set here. `text` stays
    // invalid unless a style sets it.
    look.fill = QColor(Qt::transparent);
    look.border = QColor(Qt::transparent);
    switch (style) {
    case ButtonStyle::Primary:
        look.text = palette.accentInk;
        look.fill = palette.accent;
        break;
    case ButtonStyle::Small:
        look.text = danger ? palette.danger : palette.ink;
        look.fill = danger ? palette.dangerWash : palette.surface;
        look.border = danger ? palette.danger : palette.line;
        break;
    case ButtonStyle::Chip:
        look.text = palette.ink;
        look.fill = pressed ? palette.hover : palette.surface;
        look.border = palette.line;
        break;
    case ButtonStyle::Pressed:
        if (pressed)
            look.fill = palette.hover;
        break;
    }
    look.opacity = textButtonOpacity(style, enabled, pressed);
    // Exact comparison works because `textButtonOpacity` returns this very constant. Only disabled
    // primary and small buttons get it, and both have set their text colour.
    if (look.opacity == disabledOpacity)
        look.opacity = disabledOpacityFor(palette, look.text, look.fill);
    return look;
}

IconButtonLook ControlLooks::iconButton(const Palette& palette, bool active, bool marked, bool enabled, bool hovering,
                                 bool pressed)
{
    IconButtonLook look;
    // Disabled overrides the rest: even an active button loses its highlight.
    look.highlighted = enabled && (active || hovering || pressed);
    // The mark wins over the highlight, and its accent colour stays when the button is disabled.
    look.icon = marked ? palette.accent : look.highlighted ? palette.ink : palette.muted;
    look.background = look.highlighted ? palette.hover : QColor(Qt::transparent);
    // A disabled button has a transparent background here, so its icon is measured against the
    // panes themselves.
    look.opacity = enabled ? 1.0 : disabledOpacityFor(palette, look.icon, look.background);
    return look;
}

QColor ControlLooks::roundButtonIcon(const Palette& palette, bool hovering)
{
    return hovering ? palette.ink : palette.muted;
}

QColor ControlLooks::roundButtonRing(const Palette& palette, bool hovering)
{
    return hovering ? palette.faint : palette.line;
}

ControlLooks::DotState ControlLooks::dotState(AgentState state, bool unread)
{
    switch (state) {
    case AgentState::working:
        return DotState::Working;
    case AgentState::asking:
        return DotState::Asking;
    case AgentState::waiting:
        return DotState::Waiting;
    case AgentState::error:
        return DotState::Error;
    case AgentState::idle:
        break;
    }
    // Unread counts only for an idle agent; one that is working with unread replies shows Working.
    return unread ? DotState::Unread : DotState::Idle;
}

QString ControlLooks::dotLabel(DotState state)
{
    switch (state) {
    case DotState::Idle:
        return QStringLiteral("Idle");
    case DotState::Working:
        return QStringLiteral("Working");
    case DotState::Asking:
        return QStringLiteral("Waiting for decision");
    case DotState::Waiting:
        return QStringLiteral("Message waiting to be picked up");
    case DotState::Error:
        return QStringLiteral("Last reply failed");
    case DotState::Unread:
        return QStringLiteral("New reply");
    }
    return {};
}

} // namespace ostrel
