/*
 * Carries out a command, given by its id, on a store and a window, and returns whether it did so.
 * `runCommand` first finds the selected agent, then tries the id as a numbered agent command, then
 * goes through the fixed ids. False means that the id is unknown or that its condition does not
 * hold, such as having an agent selected.
 */
#include "CommandDispatch.h"

#include <optional>

#include <QPointer>

#include "model/Agent.h"
#include "store/AgentOperations.h"
#include "store/OstrelStore.h"
#include "store/StoreChats.h"
#include "window/AppUI.h"

namespace ostrel {

namespace {

void dispatchToAgent(OstrelStore& store, AppUI& ui, const QString& agentId)
{
    // Selects before asking for focus, so the request comes when the new agent is already the
    // selected one.
    store.chats()->selectAgent(agentId);
    ui.layout()->showPane(WindowLayout::NarrowView::Chat);
    ui.requestMessageFocus();
}

} // namespace

// Reads the number in ids such as "agent3", which gives 3. "agentSettings" gives nothing, which
// lets `runCommand` go on to its fixed ids. A sign is accepted, so "agent-2" gives -2, and the
// caller must check the range.
std::optional<qint64> agentNumber(const QString& id)
{
    static const QString prefix = QStringLiteral("agent");
    // Turning away the bare prefix here keeps `rest` non-empty, which `front()` below requires.
    if (!id.startsWith(prefix) || id.size() == prefix.size())
        return std::nullopt;
    QStringView rest = QStringView(id).mid(prefix.size());
    int start = (rest.front() == u'+' || rest.front() == u'-') ? 1 : 0;
    if (start == rest.size())
        return std::nullopt;
    // Only the digits 0 to 9 pass, so a space or letter rejects the id before `toLongLong` sees
    // it.
    for (qsizetype i = start; i < rest.size(); ++i) {
        if (rest[i] < u'0' || rest[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 n = rest.toLongLong(&ok, 10);
    // Digits alone can still overflow 64 bits; such an id counts as no number.
    if (!ok)
        return std::nullopt;
    return n;
}

bool runCommand(const QString& id, OstrelStore& store, const std::function<void()>& openSettings, AppUI& ui)
{
    const QList<Agent>& agents = store.agents();
    std::optional<qsizetype> current;
    // An empty id counts as no selection, and so does an id that is not in the list, since
    // `current` then stays unset.
    if (const std::optional<QString>& selected = store.chats()->selectedID(); selected && !selected->isEmpty()) {
        for (qsizetype i = 0; i < agents.size(); ++i) {
            if (agents[i].id == *selected) {
                current = i;
                break;
            }
        }
    }
    const Agent* selected = current ? &agents[*current] : nullptr;

    if (const std::optional<qint64> n = agentNumber(id)) {
        // Ids count from 1, so "agent1" is `agents[0]`. A number outside the list ends here and is
        // not tried against the fixed ids.
        if (*n < 1 || *n > agents.size())
            return false;
        dispatchToAgent(store, ui, agents[*n - 1].id);
        return true;
    }

    if (id == u"palette") {
        // Closes the switcher first, so that it and the palette are not open together.
        ui.sheets()->setEnvironmentSwitcherOpen(false);
        ui.sheets()->setPaletteOpen(true);
        return true;
    }
    if (id == u"settings") {
        // Calling an empty std::function would throw, hence the test; the command counts as done
        // either way.
        if (openSettings)
            openSettings();
        return true;
    }
    if (id == u"connect") {
        ui.sheets()->show(WindowSheets::SheetKind::Connect);
        return true;
    }
    if (id == u"usage") {
        ui.sheets()->show(WindowSheets::SheetKind::Usage);
        return true;
    }
    if (id == u"focusMessage") {
        if (!selected)
            return false;
        ui.layout()->showPane(WindowLayout::NarrowView::Chat);
        ui.requestMessageFocus();
        return true;
    }
    if (id == u"nextAgent" || id == u"previousAgent") {
        const qsizetype count = agents.size();
        if (count < 2)
            return false;
        const qsizetype step = id == u"nextAgent" ? 1 : -1;
        // With nothing selected, `-step` makes the sum 0, so both commands land on the first
        // agent. Adding `count` keeps the left side of `%` from going negative: with 3 agents,
        // going back from index 0 gives (0 - 1 + 3) % 3 = 2, the last one.
        const qsizetype from = current.value_or(-step);
        dispatchToAgent(store, ui, agents[(from + step + count) % count].id);
        return true;
    }
    if (id == u"agentSettings") {
        if (!selected)
            return false;
        ui.sheets()->show(WindowSheets::SheetKind::Edit, selected->id);
        return true;
    }
    if (id == u"searchChat") {
        if (!selected)
            return false;
        // The callback may outlive this call, so it holds a guarded pointer and does nothing once
        // the store is gone.
        QPointer<OstrelStore> target(&store);
        ui.searchChat(selected->id, [target](const QString& agentId) {
            if (target)
                target->chats()->selectAgent(agentId);
        });
        return true;
    }
    if (id == u"stop") {
        if (!selected || !selected->busy)
            return false;
        store.agentOps()->stopAgent(selected->id);
        return true;
    }
    if (id == u"newSession") {
        if (!selected)
            return false;
        ui.sheets()->show(WindowSheets::SheetKind::Session, selected->id);
        return true;
    }
    if (id == u"toggleView") {
        ui.layout()->showPane(ui.layout()->narrowView() == WindowLayout::NarrowView::Chat
                                  ? WindowLayout::NarrowView::Workspace
                                  : WindowLayout::NarrowView::Chat);
        return true;
    }
    if (id == u"history" || id == u"logs") {
        const WindowLayout::Panel panel = id == u"history" ? WindowLayout::Panel::History : WindowLayout::Panel::Logs;
        // Choosing the panel that is already open closes it, and choosing the other one switches
        // to it. The Workspace pane is shown in both cases.
        ui.layout()->setPanel(ui.layout()->panel() == panel ? WindowLayout::Panel::None : panel);
        ui.layout()->showPane(WindowLayout::NarrowView::Workspace);
        return true;
    }
    if (id == u"reload") {
        ui.requestReload();
        ui.layout()->showPane(WindowLayout::NarrowView::Workspace);
        return true;
    }
    return false;
}

} // namespace ostrel
