#pragma once
// SettingsChanges: the front through which the settings pages change one
// server setting. Each setter turns a choice into a save on the store's
// queue, with the change to show while it is out, an optional check of the
// server's answer and the request through the store's client. Made on the
// spot from a store; it holds the queue and the store weakly. Main thread.

#include <memory>
#include <optional>

#include <QByteArray>
#include <QPointer>

#include "common/Result.h"
#include "model/ServerSettings.h"
#include "api/SettingsWriting.h"
#include "store/SettingsSaves.h"

namespace ostrel {

class OstrelStore;

class SettingsChanges {
public:
    using Saved = Result<std::shared_ptr<SettingsSave>, SettingsFailure>;

    explicit SettingsChanges(OstrelStore* owner);

    // The client to send with, or why there is none; a failure is not recorded.
    Result<SettingsWriting*, SettingsFailure> writer() const;

    Saved setTheme(ThemeName theme);
    Saved setAppearance(Appearance appearance);
    Saved setUIFont(UIFontChoice font);
    Saved setWrapCode(bool wrap);
    Saved setShowRunsOn(bool show);
    Saved setCursorUsage(bool read);
    // Fails with the older-server explanation when the answer does not carry the choice.
    Saved setWorkspaceUpdates(WorkspaceUpdates updates);
    Saved setFontSizes(FontSizes sizes);
    Saved setUpdateChannel(UpdateChannel channel);
    Saved setCustomTheme(CustomTheme theme);
    // None removes the picture.
    Saved setBackground(std::optional<QByteArray> image);
    Saved setShortcuts(ShortcutOverrides shortcuts);

    // Queued behind the running save, never refused.
    void savePane(BackgroundPane pane, PaneEffects effects);
    // Shown at once, before any save.
    void draftPane(PaneEffects effects, BackgroundPane pane);
    void recordProblem(SettingsField field, const QString& text);

    // One pane's entry of a settings value.
    static PaneEffects& paneOf(ServerSettings& settings, BackgroundPane pane);
    static const PaneEffects& paneOf(const ServerSettings& settings, BackgroundPane pane);

private:
    using Call = std::function<SettingsWriting::Saved(const SettingsWriting&)>;

    Saved run(SettingsField field, SettingsSaves::Change change, SettingsSaves::Verify verify, Call call);

    QPointer<SettingsSaves> m_saves;
    QPointer<OstrelStore> m_owner;
};

} // namespace ostrel
