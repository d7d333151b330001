/*
 * Keeps a ranked list of palette entries in step with a store, a window and a set of environments.
 * The setters of these three go through follow(), which renews the signal connections and ends in
 * rebuild(). rebuild() makes the full list in m_commands, and rank() copies the entries that match
 * the query into m_visible, which the views read. Typing needs rank() alone, since the entries do
 * not depend on the query. The highlight is a plain row number kept apart from the rows, so new
 * rows do not move it by themselves.
 */
#include "CommandPaletteModel.h"

#include <QCoreApplication>
#include <QTimer>

#include "commands/PaletteFrame.h"
#include "commands/PaletteRanking.h"
#include "environments/Environments.h"
#include "store/OstrelStore.h"
#include "store/StoreChats.h"
#include "store/StoreServer.h"
#include "window/AppUI.h"

namespace ostrel {

CommandPaletteModel::CommandPaletteModel(QObject* parent) : QAbstractListModel(parent) {}

void CommandPaletteModel::setStore(OstrelStore* store)
{
    if (m_store == store)
        return;
    m_store = store;
    follow();
    emit storeChanged();
}

void CommandPaletteModel::setUi(AppUI* ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    follow();
    emit uiChanged();
}

void CommandPaletteModel::setEnvironments(Environments* environments)
{
    if (m_environments == environments)
        return;
    m_environments = environments;
    follow();
    emit environmentsChanged();
}

void CommandPaletteModel::setSwitcher(bool switcher)
{
    if (m_switcher == switcher)
        return;
    // Clearing m_started makes the rebuild below place the highlight afresh, as a row number from
    // the other kind of list means nothing in this one.
    m_switcher = switcher;
    m_started = false;
    rebuild();
    emit switcherChanged();
}

void CommandPaletteModel::setOffersUpdateCheck(bool offers)
{
    if (m_offersUpdateCheck == offers)
        return;
    m_offersUpdateCheck = offers;
    rebuild();
    emit inputsChanged();
}

void CommandPaletteModel::setUpdateVersion(const QString& version)
{
    if (m_updateVersion == version)
        return;
    m_updateVersion = version;
    rebuild();
    emit inputsChanged();
}

// Drops the earlier connections before making new ones, so a replaced source no longer triggers
// rebuilds and a kept one does not trigger two for one signal. A missing source is skipped. An
// entry that starts to depend on further state needs its signal added here, or the open list goes
// stale.
void CommandPaletteModel::follow()
{
    for (const auto& connection : std::as_const(m_follows))
        disconnect(connection);
    m_follows.clear();
    auto watch = [this](auto* source, auto signal) {
        m_follows.append(connect(source, signal, this, &CommandPaletteModel::rebuild));
    };
    if (m_store) {
        for (auto signal : {&OstrelStore::agentsChanged, &OstrelStore::leadAgentIDChanged})
            watch(m_store.data(), signal);
        for (auto signal : {&StoreChats::selectedIDChanged, &StoreChats::unreadChanged})
            watch(m_store->chats(), signal);
        for (auto signal : {&StoreServer::settingsChanged, &StoreServer::workspaceChanged})
            watch(m_store->server(), signal);
    }
    if (m_ui) {
        for (auto signal : {&WindowLayout::panelChanged, &WindowLayout::narrowViewChanged,
                            &WindowLayout::chatHiddenChanged, &WindowLayout::workspaceHiddenChanged,
                            &WindowLayout::wideChanged})
            watch(m_ui->layout(), signal);
        watch(m_ui->workspaceKeys(), &WorkspaceKeys::namedChanged);
    }
    if (m_environments) {
        for (auto signal : {&Environments::listChanged, &Environments::selectionChanged,
                            &Environments::shortcutsChanged, &Environments::attentionChanged})
            watch(m_environments.data(), signal);
    }
    rebuild();
}

void CommandPaletteModel::openSettings()
{
    if (m_ui)
        m_ui->sheets()->show(WindowSheets::SheetKind::Settings);
}

void CommandPaletteModel::rebuild()
{
    // Entries hold these callbacks and may run after the model is destroyed, so they reach it
    // through a guarded pointer and do nothing once it is gone.
    QPointer<CommandPaletteModel> self(this);
    auto openSettings = [self] {
        if (self)
            self->openSettings();
    };
    if (!m_store) {
        m_commands.clear();
    } else if (m_switcher) {
        if (m_environments) {
            const bool adding = m_store->server()->workspace().has_value() && !m_environments->isPinned();
            SwitcherList list =
                environmentPaletteCommands(*m_store, *m_environments, adding, true, openSettings, m_ui);
            m_commands = std::move(list.commands);
            m_initialActive = list.initialActive;
        } else {
            m_commands.clear();
        }
    } else {
        PaletteInputs inputs;
        inputs.store = m_store;
        inputs.environments = m_environments;
        inputs.narrow = m_ui && !m_ui->layout()->wide();
        if (!m_updateVersion.isEmpty())
            inputs.updateVersion = m_updateVersion;
        // paletteCommands() takes the presence of this callback as the offer itself: left unset,
        // the entry is not listed.
        if (m_offersUpdateCheck) {
            inputs.checkForUpdates = [self] {
                if (self)
                    emit self->checkForUpdatesRequested();
            };
        }
        inputs.openSettings = openSettings;
        inputs.ui = m_ui;
        m_commands = paletteCommands(inputs);
        m_initialActive = 0;
    }
    // Only the first build places the highlight. Later ones come from changes in the sources while
    // the user may be moving through the list, and a reset then would throw the highlight back.
    if (!m_started) {
        m_started = true;
        setActive(PaletteRanking::resetActive(QString(), m_initialActive, int(m_commands.size())));
    }
    rank();
}

// matches() gives positions in m_commands, in the order to show. The whole model is reset because
// a new query can change both which rows exist and their order. rowsChanged comes after the reset
// has ended, so count and noMatchText are read from the new rows.
void CommandPaletteModel::rank()
{
    beginResetModel();
    m_visible.clear();
    for (int position : PaletteRanking::matches(m_commands, m_query))
        m_visible.append(m_commands[position]);
    endResetModel();
    emit rowsChanged();
}

void CommandPaletteModel::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    m_query = query;
    rank();
    setActive(PaletteRanking::resetActive(m_query, m_initialActive, int(m_commands.size())));
    emit queryChanged();
}

void CommandPaletteModel::setActive(int active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
}

QString CommandPaletteModel::noMatchText() const
{
    if (!m_visible.isEmpty())
        return {};
    return QStringLiteral("Nothing matches \u201C") + m_query + QStringLiteral("\u201D.");
}

QString CommandPaletteModel::prompt() const
{
    return m_switcher ? QStringLiteral("Switch to an environment\u2026")
                      : QStringLiteral("Go to an agent or run a command\u2026");
}

QString CommandPaletteModel::accessibleName() const
{
    return m_switcher ? QStringLiteral("Environment switcher") : QStringLiteral("Command palette");
}

int CommandPaletteModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant CommandPaletteModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_visible.size())
        return {};
    const PaletteCommand& command = m_visible[index.row()];
    switch (role) {
    case LabelRole:
        return command.label;
    case DetailRole:
        return command.detail.value_or(QString());
    case ShortcutRole:
        return command.shortcut ? Shortcuts::displayText(*command.shortcut) : QString();
    case HeadingRole:
        // A heading belongs to a place in the visible list, not to an entry, so it is worked out
        // from the query and the row; rows without one give an empty string.
        return PaletteRanking::showsHeading(m_query, m_visible, index.row()) ? command.group.toUpper() : QString();
    case IdRole:
        return command.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> CommandPaletteModel::roleNames() const
{
    return {{LabelRole, "label"}, {DetailRole, "detail"}, {ShortcutRole, "shortcut"},
            {HeadingRole, "heading"}, {IdRole, "commandId"}};
}

QStringList CommandPaletteModel::commandIds() const
{
    QStringList out;
    for (const PaletteCommand& command : m_commands)
        out.append(command.id);
    return out;
}

QStringList CommandPaletteModel::visibleIds() const
{
    QStringList out;
    for (const PaletteCommand& command : m_visible)
        out.append(command.id);
    return out;
}

void CommandPaletteModel::move(int step)
{
    setActive(PaletteRanking::move(m_active, step, int(m_visible.size())));
}

void CommandPaletteModel::choose(int row)
{
    // m_active can point past the end, for example at row 4 after a rebuild that left 2 rows; such
    // a choice is ignored.
    if (row < 0 || row >= m_visible.size())
        return;
    // Copied out before closing, since close() can lead the view to drop this model and its rows.
    // For the same reason the timer hangs on the application object: with this model as its
    // context, the call would be lost if the model were destroyed first.
    std::function<void()> run = m_visible[row].run;
    close();
    // After the key or click that chose it, with the palette already gone.
    if (run)
        QTimer::singleShot(0, QCoreApplication::instance(), std::move(run));
}

QRectF CommandPaletteModel::panelFrame(double windowWidth, double windowHeight, double contentHeight)
{
    return PaletteFrame::panel(QSizeF(windowWidth, windowHeight), contentHeight);
}

void CommandPaletteModel::openUpdatesSettings()
{
    if (!m_ui)
        return;
    m_ui->sheets()->setSettingsTab(SettingsTab::updates);
    m_ui->sheets()->show(WindowSheets::SheetKind::Settings);
}

// The palette and the switcher have separate open flags in the window's sheets, so the mode
// decides which one is cleared.
void CommandPaletteModel::close()
{
    if (!m_ui)
        return;
    if (m_switcher)
        m_ui->sheets()->setEnvironmentSwitcherOpen(false);
    else
        m_ui->sheets()->setPaletteOpen(false);
}

} // namespace ostrel
