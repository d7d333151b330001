#include "commands/WorkspaceKeyForwarding.h"

#include "window/Shortcuts.h"

namespace ostrel::WorkspaceKeyForwarding {

std::optional<QString> forwarded(const KeyForwardInputs& in)
{
    // The cheap tests first: most presses of the app end here.
    if (!in.alive || !in.sameWindow || in.sheetOpen || in.recordingShortcut || in.paletteOpen
        || in.environmentSwitcherOpen)
        return std::nullopt;
    if (!(in.qtModifiers & Qt::ControlModifier) || !(in.qtModifiers & Qt::ShiftModifier) || in.focusInWebView)
        return std::nullopt;
    const std::optional<QString> name = Shortcuts::keyName(in.qtKey);
    if (!name)
        return std::nullopt;
    // Qt names the shifted character ("{"); the text names the key ("[").
    const std::optional<QString> text = Shortcuts::makeText(*name, true, (in.qtModifiers & Qt::MetaModifier) != 0,
                                                            (in.qtModifiers & Qt::AltModifier) != 0, true);
    if (!text || Shortcuts::systemKeys().contains(Shortcuts::split(*text).key))
        return std::nullopt;
    return text;
}

} // namespace ostrel::WorkspaceKeyForwarding
