/*
 * Each setter packs a choice into a field key, an optional edit of the settings, an optional check
 * of the answer and a call on the client. Most go through run, which needs a client at once and
 * hands the save to the queue. Pane effects take another path: draftPane only sets a draft, and
 * savePane looks for the client when the queue sends. In both paths relay carries the outcome of
 * the request back to the queue.
 */
#include "settingspages/SettingsChanges.h"

#include "api/OstrelError.h"
#include "store/OstrelStore.h"
#include "store/StoreServer.h"

namespace ostrel {

namespace {

// Both parameters are taken by value so that the coroutine keeps its own copies while it is
// suspended; the caller has returned by then. The callback gets either the settings or a failure
// with the error's message.
QCoro::Task<> relay(SettingsWriting::Saved request, SettingsSaves::Done done)
{
    auto result = co_await std::move(request);
    if (result)
        done(result.value());
    else
        done(SettingsFailure::request(result.error().message));
}

// A request that the client ends on its own: a cut-off save waits for its end.
SettingsSaves::Send sendWith(SettingsWriting* writer, std::function<SettingsWriting::Saved(const SettingsWriting&)> call)
{
    // The empty Abandon tells the queue that there is nothing to call to cut the request short.
    // The client is fixed when this closure is made, unlike in savePane.
    return [writer, call = std::move(call)](SettingsSaves::Done done) -> SettingsSaves::Abandon {
        relay(call(*writer), std::move(done));
        return {};
    };
}

} // namespace

SettingsChanges::SettingsChanges(OstrelStore* owner)
    : m_saves(owner ? owner->server()->settingsSaves() : nullptr), m_owner(owner)
{
}

// Tells two failures apart: the store no longer exists, or it exists but has no client at the
// moment.
Result<SettingsWriting*, SettingsFailure> SettingsChanges::writer() const
{
    if (!m_owner)
        return SettingsFailure::storeGone();
    if (SettingsWriting* client = m_owner->client())
        return client;
    return SettingsFailure::request(OstrelError::notConnected().message);
}

// The common path of the setters that return Saved. Without a queue the failure is only returned,
// since there is nowhere to record it. Without a client it is also recorded under the field, so
// the page can show it among its problems, and nothing is queued.
SettingsChanges::Saved SettingsChanges::run(SettingsField field, SettingsSaves::Change change,
                                            SettingsSaves::Verify verify, Call call)
{
    if (!m_saves)
        return SettingsFailure::storeGone();
    auto got = writer();
    if (!got) {
        m_saves->recordFailure(field, got.error().text);
        return got.error();
    }
    return m_saves->save(field, std::move(change), std::move(verify), sendWith(got.value(), std::move(call)));
}

SettingsChanges::Saved SettingsChanges::setTheme(ThemeName theme)
{
    // The theme is captured twice: once to edit the settings shown while the save is out, once for
    // the request itself.
    return run(
        SettingsField::of(SettingsField::Kind::theme), [theme](ServerSettings& s) { s.theme = theme; }, {},
        [theme](const SettingsWriting& w) { return w.setTheme(theme); });
}

SettingsChanges::Saved SettingsChanges::setAppearance(Appearance appearance)
{
    return run(
        SettingsField::of(SettingsField::Kind::appearance),
        [appearance](ServerSettings& s) { s.appearance = appearance; }, {},
        [appearance](const SettingsWriting& w) { return w.setAppearance(appearance); });
}

SettingsChanges::Saved SettingsChanges::setUIFont(UIFontChoice font)
{
    // With no change given, there is no edit of the settings to show while the save is out; with
    // no verify, the answer is not compared with the choice.
    return run(SettingsField::of(SettingsField::Kind::uiFont), {}, {},
               [font](const SettingsWriting& w) { return w.setUIFont(font); });
}

SettingsChanges::Saved SettingsChanges::setWrapCode(bool wrap)
{
    return run(SettingsField::of(SettingsField::Kind::wrapCode), {}, {},
               [wrap](const SettingsWriting& w) { return w.setWrapCode(wrap); });
}

SettingsChanges::Saved SettingsChanges::setShowRunsOn(bool show)
{
    return run(SettingsField::of(SettingsField::Kind::showRunsOn), {}, {},
               [show](const SettingsWriting& w) { return w.setShowRunsOn(show); });
}

SettingsChanges::Saved SettingsChanges::setCursorUsage(bool read)
{
    return run(SettingsField::of(SettingsField::Kind::cursorUsage), {}, {},
               [read](const SettingsWriting& w) { return w.setCursorUsage(read); });
}

SettingsChanges::Saved SettingsChanges::setWorkspaceUpdates(WorkspaceUpdates updates)
{
    // The version is the one of the server asked, not of whatever answers later.
    std::optional<QString> version = m_owner ? m_owner->server()->version() : std::nullopt;
    // A request can succeed and still not have taken the choice. The answer is compared with what
    // was asked, and a mismatch returns the explanation as the problem; nullopt accepts the
    // answer.
    auto verify = [updates, version](const ServerSettings& answer) -> std::optional<QString> {
        if (answer.workspaceUpdates != updates)
            return workspaceUpdatesExplanationText(version);
        return std::nullopt;
    };
    return run(SettingsField::of(SettingsField::Kind::workspaceUpdates), {}, std::move(verify),
               [updates](const SettingsWriting& w) { return w.setWorkspaceUpdates(updates); });
}

SettingsChanges::Saved SettingsChanges::setFontSizes(FontSizes sizes)
{
    return run(SettingsField::of(SettingsField::Kind::fontSizes), {}, {},
               [sizes](const SettingsWriting& w) { return w.setFontSizes(sizes); });
}

SettingsChanges::Saved SettingsChanges::setUpdateChannel(UpdateChannel channel)
{
    return run(
        SettingsField::of(SettingsField::Kind::updateChannel),
        [channel](ServerSettings& s) { s.updateChannel = channel; }, {},
        [channel](const SettingsWriting& w) { return w.setUpdateChannel(channel); });
}

SettingsChanges::Saved SettingsChanges::setCustomTheme(CustomTheme theme)
{
    return run(SettingsField::of(SettingsField::Kind::customTheme), {}, {},
               [theme](const SettingsWriting& w) { return w.setCustomTheme(theme); });
}

SettingsChanges::Saved SettingsChanges::setBackground(std::optional<QByteArray> image)
{
    return run(SettingsField::of(SettingsField::Kind::background), {}, {},
               [image](const SettingsWriting& w) { return w.setBackground(image); });
}

SettingsChanges::Saved SettingsChanges::setShortcuts(ShortcutOverrides shortcuts)
{
    return run(
        SettingsField::of(SettingsField::Kind::shortcuts),
        [shortcuts](ServerSettings& s) { s.shortcuts = shortcuts; }, {},
        [shortcuts](const SettingsWriting& w) { return w.setShortcuts(shortcuts); });
}

void SettingsChanges::savePane(BackgroundPane pane, PaneEffects effects)
{
    if (!m_saves)
        return;
    auto change = [pane, effects](ServerSettings& s) { paneOf(s, pane) = effects; };
    // The client is taken when the save's turn comes, not now.
    SettingsChanges self = *this;
    auto send = [self, pane, effects](SettingsSaves::Done done) -> SettingsSaves::Abandon {
        auto got = self.writer();
        if (!got) {
            // A missing client ends the save through done, as a failed request would, so the queue
            // learns that this turn is over.
            done(got.error());
            return {};
        }
        relay(got.value()->setPaneEffects(pane, effects), std::move(done));
        return {};
    };
    m_saves->saveWhenFree(SettingsField::forPane(pane), std::move(change), std::move(send));
}

// Sets only the draft edit for the pane's field and sends nothing. It uses the same field key as
// savePane, so draft and save belong to the same entry.
void SettingsChanges::draftPane(PaneEffects effects, BackgroundPane pane)
{
    if (!m_saves)
        return;
    m_saves->setDraft(SettingsField::forPane(pane),
                      [pane, effects](ServerSettings& s) { paneOf(s, pane) = effects; });
}

PaneEffects& SettingsChanges::paneOf(ServerSettings& settings, BackgroundPane pane)
{
    switch (pane) {
    case BackgroundPane::agents:
        // Agents leaves the switch for the final return, so the function has a reference to return
        // on every path.
        break;
    case BackgroundPane::chat:
        return settings.panes.chat;
    case BackgroundPane::workspace:
        return settings.panes.workspace;
    }
    return settings.panes.agents;
}

const PaneEffects& SettingsChanges::paneOf(const ServerSettings& settings, BackgroundPane pane)
{
    // The cast only lets both overloads share one switch. Nothing is written through it, and the
    // result is const again.
    return paneOf(const_cast<ServerSettings&>(settings), pane);
}

void SettingsChanges::recordProblem(SettingsField field, const QString& text)
{
    if (m_saves)
        m_saves->recordFailure(field, text);
}

} // namespace ostrel
