#pragma once
// What saves one server setting at a time. Each setter writes exactly one
// setting (one pane's effects, the background picture, the whole shortcut
// map) and gives back the whole ServerSettings the server holds afterwards.
// The store's OstrelClient is the writer the settings save queue calls; tests
// may put a fake in its place. Main thread.

#include <optional>

#include <QByteArray>
#include <qcoro/qcorotask.h>

#include "api/OstrelError.h"
#include "common/Result.h"
#include "model/ServerSettings.h"

namespace ostrel {

class SettingsWriting {
public:
    using Saved = QCoro::Task<Result<ServerSettings, OstrelError>>;

    virtual ~SettingsWriting() = default;

    virtual Saved setTheme(ThemeName theme) const = 0;
    virtual Saved setAppearance(Appearance appearance) const = 0;
    virtual Saved setUIFont(UIFontChoice font) const = 0;
    virtual Saved setWrapCode(bool wrap) const = 0;
    virtual Saved setShowRunsOn(bool show) const = 0;
    virtual Saved setCursorUsage(bool read) const = 0;
    virtual Saved setWorkspaceUpdates(WorkspaceUpdates updates) const = 0;
    virtual Saved setFontSizes(FontSizes sizes) const = 0;
    virtual Saved setUpdateChannel(UpdateChannel channel) const = 0;
    virtual Saved setCustomTheme(CustomTheme theme) const = 0;
    virtual Saved setPaneEffects(BackgroundPane pane, PaneEffects effects) const = 0;
    // None removes the picture.
    virtual Saved setBackground(std::optional<QByteArray> image) const = 0;
    virtual Saved setShortcuts(ShortcutOverrides shortcuts) const = 0;
};

} // namespace ostrel
