/*
 * Turns the selected environment and its store into the texts of a page. Signals from both lead to
 * update, which gathers a snapshot of the inputs, has describe turn it into texts, and emits
 * changed only when something shown differs. User actions go the other way: chooseReload writes a
 * setting through SettingsChanges, and reveal starts a coroutine that reports back through a
 * callback, provided the page still exists.
 */
#include "settingspages/GeneralPageModel.h"

#include "common/Following.h"
#include "environments/Environments.h"
#include "environments/HostedFolderReader.h"
#include "settingspages/SettingsChanges.h"
#include "store/OstrelStore.h"
#include "store/StoreServer.h"

namespace ostrel {

GeneralPageModel::GeneralPageModel(QObject* parent) : QObject(parent) {}

// With no setting known, the text is chosen from the server's version instead. This takes the raw
// version, not the formatted one that the page shows.
QString GeneralPageModel::reloadExplanation(std::optional<WorkspaceUpdates> updates,
                                            const std::optional<QString>& version)
{
    if (!updates)
        return workspaceUpdatesExplanationText(version);
    if (*updates == WorkspaceUpdates::manual)
        return QStringLiteral("When an agent’s turn ends, the Workspace offers a reload and waits for you to click it.");
    return QStringLiteral("When an agent’s turn ends, the Workspace reloads by itself, unless you are using it: then "
                          "it offers a reload, and reloads once you leave it alone.");
}

// Works from its argument alone and reads no member. Without an active environment the result is
// the default one, with shown false and empty texts.
GeneralPageTexts GeneralPageModel::describe(const GeneralPageInputs& in)
{
    GeneralPageTexts out;
    if (!in.active)
        return out;
    out.shown = true;
    out.here = in.answer.has_value();
    // The folder answer's machine name wins, then the name the server reports, then the
    // environment's name. With no answer, a server machine "studio" and an environment "Home",
    // runsOn is "studio"; with an answer from "studio" it is "studio (this computer)".
    out.machine = in.answer ? in.answer->mac : in.serverMachine.value_or(in.environmentName);
    const QString& machine = out.machine;
    out.runsOn = out.here ? machine + QStringLiteral(" (this computer)") : machine;
    // Until the store is ready the explanation stays empty, so the page draws no second line.
    if (in.ready) {
        out.runsOnExplanation = out.here
            ? QStringLiteral("You are using Ostrel on the computer it runs on.")
            : QStringLiteral("Ostrel, its agents and its files are on ") + machine + u'.';
    }
    out.environment = in.environmentName;
    out.address = in.address.toString();
    out.version = in.version.value_or(QStringLiteral("Not known"));
    out.reloadIndex = in.workspaceUpdates == WorkspaceUpdates::manual ? 1 : 0;
    // An unknown setting gives index 0, the same as automatic, so the picker is enabled only once
    // the setting has a value. It is also held while a save is under way and while there is no
    // Workspace.
    out.reloadEnabled = in.saving.isIdle() && in.hasWorkspace && in.workspaceUpdates.has_value();
    out.reloadExplanation = reloadExplanation(in.workspaceUpdates, in.serverVersion);
    if (out.here) {
        out.files = QStringLiteral("On ") + machine + QStringLiteral(" (this computer)");
    } else {
        out.files = QStringLiteral("On ") + machine;
        out.lockLine = QStringLiteral("The folder is shown, and can be opened in the file manager, in the Ostrel app on ")
            + machine + QStringLiteral(" itself.");
    }
    out.footer = QStringLiteral("The pages, widgets and data your agents build, with their version history, are files in ")
        + (out.here ? QStringLiteral("this folder") : QStringLiteral("a folder on ") + machine)
        + QStringLiteral(". Chats and the files in them are kept apart: see Storage.");
    return out;
}

void GeneralPageModel::setStore(OstrelStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    follow(m_storeConnections, store, this, &GeneralPageModel::update, &OstrelStore::statusChanged,
           &StoreServer::versionChanged, &StoreServer::buildChanged, &StoreServer::machineChanged,
           &StoreServer::settingsChanged, &StoreServer::settingsSavingChanged, &StoreServer::workspaceChanged,
           &OstrelStore::serverURLChanged);
    emit inputsChanged();
    update();
}

void GeneralPageModel::setEnvironments(Environments* environments)
{
    if (environments == m_environments)
        return;
    m_environments = environments;
    follow(m_environmentsConnections, environments, this, &GeneralPageModel::update, &Environments::selectionChanged,
           &Environments::listChanged);
    emit inputsChanged();
    update();
}

GeneralPageInputs GeneralPageModel::gather() const
{
    // Both an active environment and a store are needed; otherwise the defaults go back with
    // active false. Past that check m_environments is known to be set, because active can only
    // come from it.
    GeneralPageInputs in;
    auto active = m_environments ? m_environments->activeEnvironment() : std::nullopt;
    if (!active || !m_store)
        return in;
    in.active = true;
    in.environmentName = active->name;
    in.address = active->url;
    in.ready = m_store->status() == OstrelStore::Status::ready;
    // Without a reader or an answer the field stays empty, and describe then words the page as for
    // a server on another computer.
    if (HostedFolderReader* reader = m_environments->findReader(active->id))
        in.answer = reader->currentAnswer(m_store->captureMoment());
    in.serverMachine = m_store->server()->machine();
    in.serverVersion = m_store->server()->version();
    if (in.serverVersion)
        in.version = m_store->server()->formatVersion(*in.serverVersion);
    in.workspaceUpdates = m_store->server()->settings().workspaceUpdates;
    in.saving = m_store->server()->settingsSaving();
    in.hasWorkspace = m_store->server()->workspace().has_value();
    return in;
}

void GeneralPageModel::update()
{
    // The reader of a newly selected environment may answer later.
    if (m_environments) {
        if (auto active = m_environments->activeEnvironment()) {
            // This runs on every update, so the connection has to be unique: otherwise each run
            // would add one more, and a single answer would call update several times. The reader
            // of an environment selected earlier stays connected, but its signal only causes
            // another look at the active one.
            if (HostedFolderReader* reader = m_environments->findReader(active->id))
                connect(reader, &HostedFolderReader::answerChanged, this, &GeneralPageModel::update,
                        Qt::UniqueConnection);
        }
    }
    const GeneralPageInputs in = gather();
    const GeneralPageTexts texts = describe(in);
    // The answer is compared separately because the folder path is not part of the texts. If the
    // folder moves from /a to /b on the same machine, the texts are equal, yet folder() has
    // changed and must be announced.
    if (texts == m_texts && in.answer == m_answer)
        return;
    m_texts = texts;
    m_answer = in.answer;
    emit changed();
}

// The failure is stored with the folder it belongs to, so it disappears when another folder is
// shown and returns if the first one does, until the next reveal clears it.
QString GeneralPageModel::revealFailure() const
{
    if (m_failure && m_answer && m_failure->first == *m_answer)
        return m_failure->second;
    return {};
}

void GeneralPageModel::chooseReload(int index)
{
    // A refusal or failure becomes the field's problem, shown by the status line.
    SettingsChanges(m_store).setWorkspaceUpdates(index == 1 ? WorkspaceUpdates::manual : WorkspaceUpdates::automatic);
    // The picker shows what the store holds, whatever the outcome.
    emit changed();
}

namespace {

// The arguments are taken by value so that they live in the coroutine across the wait. The page is
// checked after the wait, since it may have gone by then, and done relies on that check.
QCoro::Task<> runReveal(QPointer<GeneralPageModel> page, QPointer<HostedFolderReader> reader, HostedFolder folder,
                        EnvironmentMoment moment, std::function<void(std::optional<QString>)> done)
{
    // This text stands as the failure when there is no reader to ask; otherwise the reader's own
    // result replaces it, and an empty result means success.
    std::optional<QString> failure = HostedFolderReader::unsureText();
    if (reader)
        failure = co_await reader->reveal(folder, moment);
    if (page)
        done(failure);
}

} // namespace

void GeneralPageModel::reveal()
{
    if (!m_answer || !m_store || !m_environments || m_revealing)
        return;
    auto active = m_environments->activeEnvironment();
    HostedFolderReader* reader = active ? m_environments->findReader(active->id) : nullptr;
    // Copied because m_answer can change while the reveal runs, and a failure must be filed under
    // the folder that was asked for.
    const HostedFolder folder = *m_answer;
    // Set before the coroutine starts, because a QCoro task runs at once up to its first wait.
    // With no reader it never waits, so done has already cleared this flag when runReveal returns.
    m_revealing = true;
    m_failure.reset();
    emit changed();
    QPointer<GeneralPageModel> self(this);
    // Uses self without a check, so it may only be called while the page exists; runReveal makes
    // sure of that.
    auto done = [self, folder](std::optional<QString> failure) {
        if (failure)
            self->m_failure = std::make_pair(folder, *failure);
        self->m_revealing = false;
        emit self->changed();
    };
    runReveal(self, reader, folder, m_store->captureMoment(), std::move(done));
}

} // namespace ostrel
