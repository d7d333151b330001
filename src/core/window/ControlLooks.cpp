#include "ControlLooks.h"

namespace ostrel {

double ControlLooks::textButtonOpacity(ButtonStyle style, bool enabled, bool pressed)
{
    switch (style) {
    case ButtonStyle::Primary:
    case ButtonStyle::Small:
        return !enabled ? disabledOpacity : pressed ? pressedOpacity : 1.0;
    case ButtonStyle::Chip:
    case ButtonStyle::Pressed:
        break;
    }
    return 1.0;
}

TextButtonLook ControlLooks::textButton(const Palette& palette, ButtonStyle style, bool enabled, bool pressed, bool danger)
{
    TextButtonLook look;
    look.fill = QColor(Qt::transparent);
    look.border = QColor(Qt::transparent);
    look.opacity = textButtonOpacity(style, enabled, pressed);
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
    return look;
}

IconButtonLook ControlLooks::iconButton(const Palette& palette, bool active, bool marked, bool enabled, bool hovering,
                                 bool pressed)
{
    IconButtonLook look;
    look.highlighted = enabled && (active || hovering || pressed);
    look.icon = marked ? palette.accent : look.highlighted ? palette.ink : palette.muted;
    look.background = look.highlighted ? palette.hover : QColor(Qt::transparent);
    look.opacity = enabled ? 1.0 : disabledOpacity;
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
