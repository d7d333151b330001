/*
 * Keeps a computed list of menus in step with the store, the window and the environments, and
 * turns a chosen action string into calls on them. A new source goes through `follow`, which
 * rewires the signals and ends in `recompute`; that gathers `inputs`, runs `appMenus` and emits
 * `menusChanged`. `menus` and `keys` convert the stored result to maps on each read, and `trigger`
 * checks that same result before it acts. The sources are held by QPointer and tested for null
 * before use.
 */
#include "AppMenuModel.h"

#include <QSet>
#include <QVariantMap>

#include "commands/CommandDispatch.h"
#include "environments/Environments.h"
#include "store/OstrelStore.h"
#include "store/StoreChats.h"
#include "store/StoreServer.h"
#include "window/AppUI.h"

namespace ostrel {

namespace {

QVariantMap menuEntryMap(const MenuEntry& entry)
{
    // Both key fields come from the same shortcut text. A text with no Qt key sequence still shows
    // in the menu but gets an empty "sequence", so no key is bound for it.
    return QVariantMap{
        {"action", entry.action},
        {"title", entry.title},
        {"shortcut", entry.shortcut ? Shortcuts::displayText(*entry.shortcut) : QString()},
        {"sequence", entry.shortcut ? Shortcuts::keySequence(*entry.shortcut).value_or(QString()) : QString()},
        {"enabled", entry.enabled},
        {"checkable", entry.checkable},
        {"checked", entry.checked},
        {"divider", entry.divider()},
    };
}

} // namespace

AppMenuModel::AppMenuModel(QObject* parent) : QObject(parent)
{
    // Fills the menus before any source is set; Quit, for one, is there and enabled from the
    // start.
    recompute();
}

void AppMenuModel::setStore(OstrelStore* store)
{
    if (m_store == store)
        return;
    m_store = store;
    // Runs before the signal, so a slot on `storeChanged` already reads the menus of the new
    // store.
    follow();
    emit storeChanged();
}

void AppMenuModel::setUi(AppUI* ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    follow();
    emit uiChanged();
}

void AppMenuModel::setEnvironments(Environments* environments)
{
    if (m_environments == environments)
        return;
    m_environments = environments;
    follow();
    emit environmentsChanged();
}

void AppMenuModel::setCanCheckForUpdates(bool can)
{
    if (m_canCheckForUpdates == can)
        return;
    m_canCheckForUpdates = can;
    // A plain flag has no signals to follow, so recomputing is enough.
    recompute();
    emit inputsChanged();
}

void AppMenuModel::setRecordingShortcut(bool recording)
{
    if (m_recordingShortcut == recording)
        return;
    m_recordingShortcut = recording;
    recompute();
    emit inputsChanged();
}

void AppMenuModel::follow()
{
    // Old connections go first. Otherwise a replaced source would keep causing recomputes, and one
    // that stayed would be connected a second time, since all three sources are wired again on
    // each call.
    for (const auto& connection : std::as_const(m_follows))
        disconnect(connection);
    m_follows.clear();
    // Keeps the connection handle, which the next `follow` needs to undo it.
    auto watch = [this](auto* source, auto signal) {
        m_follows.append(connect(source, signal, this, &AppMenuModel::recompute));
    };
    if (m_store) {
        watch(m_store.data(), &OstrelStore::agentsChanged);
        watch(m_store->chats(), &StoreChats::selectedIDChanged);
        for (auto signal : {&StoreServer::settingsChanged, &StoreServer::workspaceChanged})
            watch(m_store->server(), signal);
        // A store that goes away takes its menus with it.
        m_follows.append(connect(m_store, &QObject::destroyed, this, &AppMenuModel::recompute));
    }
    if (m_ui) {
        watch(m_ui->sheets(), &WindowSheets::sheetChanged);
        for (auto signal : {&WindowLayout::wideChanged, &WindowLayout::chatHiddenChanged,
                            &WindowLayout::workspaceHiddenChanged})
            watch(m_ui->layout(), signal);
        watch(m_ui->workspaceKeys(), &WorkspaceKeys::namedChanged);
        // Qt clears QPointers before it emits `destroyed`, so `m_ui` is already null in this
        // recompute and the menus come out as for no window.
        m_follows.append(connect(m_ui, &QObject::destroyed, this, &AppMenuModel::recompute));
    }
    if (m_environments) {
        for (auto signal : {&Environments::listChanged, &Environments::selectionChanged,
                            &Environments::shortcutsChanged})
            watch(m_environments.data(), signal);
    }
    // The signals report later changes only; this call brings in the state the sources have now.
    recompute();
}

MenuInputs AppMenuModel::inputs() const
{
    // Fields of a source that is not set keep their defaults, such as no agents or `hasWindow`
    // false, and `appMenus` must cope with each such mix.
    MenuInputs in;
    if (m_store) {
        in.agents = m_store->agents();
        in.selectedID = m_store->chats()->selectedID();
        in.overrides = m_store->server()->settings().shortcuts;
        in.hasWorkspace = m_store->server()->workspace().has_value();
    }
    if (m_environments) {
        in.environments = m_environments->list();
        in.selection = m_environments->selection().id;
        in.environmentShortcuts = m_environments->shortcuts();
        in.pinned = m_environments->isPinned();
    }
    in.recordingShortcut = m_recordingShortcut;
    in.canCheckForUpdates = m_canCheckForUpdates;
    if (m_ui) {
        in.hasWindow = true;
        in.sheetOpen = m_ui->sheets()->sheet().has_value();
        in.wide = m_ui->layout()->wide();
        in.chatHidden = m_ui->layout()->chatHidden();
        in.workspaceHidden = m_ui->layout()->workspaceHidden();
        in.pageShortcuts = m_ui->workspaceKeys()->named();
    }
    return in;
}

void AppMenuModel::recompute()
{
    // Stored before the signal, so slots read the new menus. There is no comparison with the old
    // list, so `menusChanged` may come with equal content.
    m_menus = ostrel::appMenus(inputs());
    emit menusChanged();
}

QVariantList AppMenuModel::menus() const
{
    QVariantList out;
    for (const AppMenu& menu : m_menus) {
        QVariantList entries;
        for (const MenuEntry& entry : menu.entries)
            entries.append(menuEntryMap(entry));
        out.append(QVariantMap{{"title", menu.title}, {"entries", entries}});
    }
    return out;
}

QVariantList AppMenuModel::keys() const
{
    // Two entries on one key would leave Qt obeying neither: the first one,
    // in menu order, keeps it.
    QVariantList out;
    // Holds Qt key sequences, not shortcut texts, because the sequence is what would clash. A
    // disabled entry takes its key too, so a later enabled entry with the same sequence is left
    // out.
    QSet<QString> taken;
    for (const AppMenu& menu : m_menus) {
        for (const MenuEntry& entry : menu.entries) {
            const std::optional<QString> sequence = entry.shortcut ? Shortcuts::keySequence(*entry.shortcut)
                                                                   : std::nullopt;
            // The page's own keys reach it through the Workspace's key
            // forwarder, or straight from the web view when it has the focus.
            if (!sequence || taken.contains(*sequence) || entry.action.startsWith(u"press:"))
                continue;
            taken.insert(*sequence);
            out.append(menuEntryMap(entry));
        }
    }
    return out;
}

bool AppMenuModel::isEnabled(const QString& action) const
{
    // The first entry with the action decides, and an action that is in no menu counts as
    // disabled.
    for (const AppMenu& menu : m_menus) {
        for (const MenuEntry& entry : menu.entries) {
            if (entry.action == action)
                return entry.enabled;
        }
    }
    return false;
}

void AppMenuModel::trigger(const QString& action)
{
    // Tests the menus as last computed, so an action a view still holds after its entry was
    // disabled or removed does nothing.
    if (!isEnabled(action))
        return;
    QPointer<AppUI> ui = m_ui;
    // Captures a guarded copy of the window pointer, so a call after the window is gone does
    // nothing.
    auto openSettings = [ui] {
        if (ui)
            ui->sheets()->show(WindowSheets::SheetKind::Settings);
    };
    if (action == u"quit") {
        emit quitRequested();
    } else if (action == u"checkUpdates") {
        emit checkForUpdatesRequested();
    } else if (action == u"settings") {
        openSettings();
    } else if (action.startsWith(u"run:")) {
        // "run:" has four characters, so "run:palette" passes "palette". The result is dropped: a
        // command that is refused simply has no effect.
        if (ui && m_store)
            runCommand(action.mid(4), *m_store, openSettings, *ui);
    } else if (action.startsWith(u"agent:")) {
        if (ui && m_store) {
            m_store->chats()->selectAgent(action.mid(6));
            ui->layout()->showPane(WindowLayout::NarrowView::Chat);
            ui->requestMessageFocus();
        }
    } else if (action == u"switchEnvironment") {
        if (ui)
            ui->sheets()->toggleEnvironmentSwitcher();
    } else if (action.startsWith(u"cycle:")) {
        // "cycle:1" gives 1 and "cycle:-1" gives -1, the sign setting the direction.
        if (m_environments)
            m_environments->cycle(action.mid(6).toInt());
    } else if (action.startsWith(u"select:")) {
        // `appMenus` writes the id without braces, a form `fromString` accepts.
        if (m_environments)
            m_environments->select(QUuid::fromString(action.mid(7)));
    } else if (action == u"addEnvironment") {
        if (ui)
            ui->sheets()->show(WindowSheets::SheetKind::AddEnvironment);
    } else if (action == u"manageEnvironments") {
        if (ui) {
            // The tab is set before the sheet is shown, so the settings need not appear on another
            // tab first.
            ui->sheets()->setSettingsTab(SettingsTab::environments);
            openSettings();
        }
    } else if (action.startsWith(u"press:")) {
        if (ui)
            ui->workspaceKeys()->pressShortcut(action.mid(6));
    } else if (action == u"toggleChat") {
        if (ui) {
            // Hiding the chat also brings the Workspace back, so that the two are not hidden
            // together. Showing the chat leaves the Workspace as it was.
            const bool hide = !ui->layout()->chatHidden();
            ui->layout()->setChatHidden(hide);
            if (hide)
                ui->layout()->setWorkspaceHidden(false);
        }
    } else if (action == u"toggleWorkspace") {
        if (!ui)
            return;
        // With the chat hidden, the menu titles this entry "Hide the Workspace", so choosing it
        // swaps the two: the Workspace goes and the chat returns. Otherwise it is a plain toggle
        // of the Workspace.
        if (ui->layout()->chatHidden()) {
            ui->layout()->setWorkspaceHidden(true);
            ui->layout()->setChatHidden(false);
        } else {
            const bool hide = !ui->layout()->workspaceHidden();
            ui->layout()->setWorkspaceHidden(hide);
            if (hide)
                ui->layout()->setChatHidden(false);
        }
    }
}

} // namespace ostrel
