/*
 * Keeps the facts behind an agent form in m_facts and turns them into m_view through
 * agentEditorView, so edits and server replies reach the screen by way of refresh(). Setting the
 * store and the agent id leads to bind(), which takes the edited agent once and fills the draft;
 * without an id the draft comes from choosePreset(). add(), save() and remove() check the facts,
 * set busy and hand copies to static coroutines, which report back through finish(). These hold
 * the sheet and the store by QPointer, because either can be destroyed while a request is awaited.
 */
#include "agents/AgentEditorState.h"

#include <QVariantMap>

#include "agents/AgentPresets.h"
#include "store/AgentOperations.h"
#include "store/OstrelStore.h"
#include "store/StoreChats.h"
#include "store/StoreServer.h"

namespace ostrel {

AgentEditorState::AgentEditorState(QObject* parent) : QObject(parent)
{
    m_view = agentEditorView(m_facts);
}

AgentEditorState::~AgentEditorState()
{
    // Keys typed into the form go with the sheet.
    m_facts.draft.reset();
}

OstrelStore* AgentEditorState::store() const
{
    return m_store;
}

void AgentEditorState::setStore(OstrelStore* store)
{
    if (m_store == store)
        return;
    m_store = store;
    follow(m_storeConnections, store, [this](OstrelStore* followed) {
        Connections made;
        made.append(connect(followed, &OstrelStore::leadAgentIDChanged, this, &AgentEditorState::refresh));
        made.append(connect(followed->server(), &StoreServer::installedChanged, this, &AgentEditorState::presetsChanged));
        return made;
    });
    emit storeChanged();
    emit presetsChanged();
    bind();
}

void AgentEditorState::setAgentId(const QString& agentId)
{
    if (m_agentId == agentId)
        return;
    m_agentId = agentId;
    emit agentIdChanged();
    bind();
}

// Runs its body once, when both store and id are present, whichever came last. Later calls only
// refresh, so a new store or id never overwrites what has been typed.
void AgentEditorState::bind()
{
    // The sheet's agent is taken once, as the store holds it when the sheet opens.
    if (m_bound || !m_store || m_agentId.isEmpty()) {
        refresh();
        return;
    }
    // Set before the lookup, so an agent that is not found closes the sheet once and is not looked
    // for again.
    m_bound = true;
    m_facts.agent = m_store->findAgent(m_agentId);
    if (!m_facts.agent) {
        refresh();
        emit closeRequested();
        return;
    }
    m_facts.draft = AgentDraftConfig::makeFromConfig(*m_facts.agent);
    m_facts.look = m_facts.agent->config.lookAccess();
    refresh();
    startLoadingModels();
}

// isLead is worked out anew each time from the store's current lead, and is false without a store
// or an edited agent. The view is built after it because it is made from these facts.
void AgentEditorState::refresh()
{
    m_facts.isLead = m_facts.agent && m_store && m_store->leadAgentID() == m_facts.agent->id;
    m_view = agentEditorView(m_facts);
    emit viewChanged();
}

QVariantList AgentEditorState::presets() const
{
    const Installed installed = m_store ? m_store->server()->installed() : Installed();
    QVariantList rows;
    for (const Preset& preset : agentPresets()) {
        const std::optional<PresetStatus> status = presetStatus(preset, installed);
        rows.append(QVariantMap{
            {QStringLiteral("id"), preset.id},
            {QStringLiteral("title"), preset.title},
            {QStringLiteral("blurb"), preset.blurb},
            {QStringLiteral("status"), status ? status->text : QString()},
            {QStringLiteral("found"), status && status->found},
        });
    }
    return rows;
}

void AgentEditorState::setRemoving(bool removing)
{
    if (m_removing == removing)
        return;
    m_removing = removing;
    emit removingChanged();
}

// Ignored when editing, and for an index outside the table. The draft is a copy, so typing never
// alters the shared presets.
void AgentEditorState::choosePreset(int index)
{
    const QList<Preset>& presets = agentPresets();
    if (m_facts.agent || index < 0 || index >= presets.size())
        return;
    m_facts.draft = presets.at(index).draft;
    refresh();
}

void AgentEditorState::back()
{
    m_facts.draft.reset();
    m_facts.error.reset();
    refresh();
}

// The way into the draft for the form's setters: without a draft the change is not run and no
// signal goes out, otherwise the view is rebuilt straight after it.
void AgentEditorState::updateDraft(const std::function<void(AgentDraft&)>& change)
{
    if (!m_facts.draft)
        return;
    change(*m_facts.draft);
    refresh();
}

void AgentEditorState::setName(const QString& name)
{
    if (m_facts.draft && m_facts.draft->name == name)
        return;
    updateDraft([&](AgentDraft& draft) { draft.name = name; });
}

void AgentEditorState::setText(const QString& key, const QString& text)
{
    updateDraft([&](AgentDraft& draft) {
        AgentDraftConfig& c = draft.config;
        // A field once typed into is sent, even when emptied again.
        if (key == u"baseUrl")
            c.baseUrl = text;
        else if (key == u"apiKey")
            c.apiKey = text;
        else if (key == u"command")
            c.command = text;
        else if (key == u"webhookUrl")
            c.webhookUrl = text;
        else if (key == u"webhookKey")
            c.webhookKey = text;
    });
}

void AgentEditorState::setSwitch(const QString& key, bool on)
{
    updateDraft([&](AgentDraft& draft) {
        AgentDraftConfig& c = draft.config;
        if (key == u"shell")
            c.shell = on;
        else if (key == u"tools")
            c.tools = on;
        else if (key == u"health")
            c.health = on;
    });
}

// Turning this on gives workspace even when health was set, and off drops health too, as one value
// holds both switches.
void AgentEditorState::setLookWorkspace(bool on)
{
    m_facts.look = on ? LookAccess::workspace : LookAccess::off;
    refresh();
}

// Health is a step above workspace: while access is off the call does nothing, and turning health
// off falls back to workspace, not to off.
void AgentEditorState::setLookHealth(bool on)
{
    if (m_facts.look == LookAccess::off)
        return;
    m_facts.look = on ? LookAccess::health : LookAccess::workspace;
    refresh();
}

void AgentEditorState::setMakeLead(bool on)
{
    if (m_facts.isLead)
        return;
    m_facts.makeLead = on;
    refresh();
}

void AgentEditorState::chooseModelRow(int row)
{
    if (row < 0 || row >= m_view.modelRowOptions.size())
        return;
    const ModelOption option = m_view.modelRowOptions.at(row);
    updateDraft([&](AgentDraft& draft) { ostrel::chooseModel(draft, option); });
}

void AgentEditorState::chooseEffort(int entry)
{
    const std::optional<QList<QString>> choices = effortChoices(m_facts.draft, m_facts.models);
    // Entry 0 is the default, so the choices are shifted by one and entry may equal their count:
    // with three choices, 0 to 3 are valid and 3 picks at(2).
    if (!choices || entry < 0 || entry > choices->size())
        return;
    updateDraft([&](AgentDraft& draft) {
        if (entry == 0)
            draft.config.effort.reset();
        else
            draft.config.effort = choices->at(entry - 1);
    });
}

// ---- models ----------------------------------------------------------------------

void AgentEditorState::startLoadingModels()
{
    if (!m_facts.agent || !listsModels(m_facts.agent->kind))
        return;
    m_facts.models = ModelList{};
    refresh();
    loadModels(QPointer<AgentEditorState>(this), m_facts.agent->id);
}

QCoro::Task<> AgentEditorState::loadModels(QPointer<AgentEditorState> self, QString agentId)
{
    auto listed = co_await self->m_store->agentOps()->loadAgentModels(agentId);
    // The list belongs to the sheet: a closed sheet drops it.
    if (!self)
        co_return;
    // Two failures are told apart: the request itself did not succeed, or it did and the answer
    // says not ok. The text comes from the error or from the answer's detail.
    ModelList models;
    if (!listed) {
        models.state = ModelList::State::failed;
        models.failure = listed.error().message;
    } else if (!listed->ok) {
        models.state = ModelList::State::failed;
        models.failure = listed->detail;
    } else {
        models.state = ModelList::State::ready;
        models.options = listed->models;
    }
    self->m_facts.models = std::move(models);
    self->refresh();
}

// ---- actions ---------------------------------------------------------------------

void AgentEditorState::finish(std::optional<QString> error)
{
    // Clearing busy and setting the error before one refresh() shows both together; an empty error
    // means success and removes the old sentence.
    m_facts.busy = false;
    m_facts.error = std::move(error);
    refresh();
}

void AgentEditorState::confirm()
{
    // After an add that found models, connected is set while agent stays empty, so the same button
    // then saves the new agent and does not add it twice.
    if (m_facts.connected || m_facts.agent)
        save();
    else
        add();
}

void AgentEditorState::add()
{
    if (!m_facts.draft || m_facts.agent || m_facts.connected || !m_view.confirmEnabled || !m_store)
        return;
    m_facts.busy = true;
    m_facts.error.reset();
    refresh();
    runAdd(QPointer<AgentEditorState>(this), m_store, *m_facts.draft);
}

QCoro::Task<> AgentEditorState::runAdd(QPointer<AgentEditorState> self, QPointer<OstrelStore> store,
                                       AgentDraft draft)
{
    auto made = co_await store->agentOps()->makeAgent(std::move(draft));
    if (!made) {
        if (self)
            self->finish(made.error().message);
        co_return;
    }
    // The new agent is selected before the sheet is checked, so this happens even when the sheet
    // was closed during the request.
    const NewAgent created = *made;
    if (store)
        store->chats()->selectAgent(created.agent.id);
    if (!self)
        co_return;
    if (created.check.models.isEmpty()) {
        self->finish(std::nullopt);
        emit self->closeRequested();
        co_return;
    }
    // The draft is made again from the created agent, so the keys typed while
    // adding are not kept.
    self->m_facts.connected = ConnectedAgent{created.agent, created.check.detail};
    self->m_facts.models = ModelList{ModelList::State::ready, created.check.models, {}};
    self->m_facts.draft = AgentDraftConfig::makeFromConfig(created.agent);
    self->finish(std::nullopt);
}

void AgentEditorState::save()
{
    if (!m_facts.draft || !m_store || !m_view.confirmEnabled)
        return;
    // Stays empty unless an edited agent's access differs from the stored one: opened at
    // workspace, switched to health and back, the sheet sends no access request.
    std::optional<LookAccess> look;
    QString id;
    if (m_facts.connected) {
        id = m_facts.connected->agent.id;
    } else if (m_facts.agent) {
        id = m_facts.agent->id;
        if (m_facts.look != m_facts.agent->config.lookAccess())
            look = m_facts.look;
    } else {
        return;
    }
    const bool makeLead = m_facts.makeLead && !m_facts.isLead;
    m_facts.busy = true;
    m_facts.error.reset();
    refresh();
    runSave(QPointer<AgentEditorState>(this), m_store, id, *m_facts.draft, look, makeLead);
}

// Runs up to three requests in order: look access, the agent's settings, the lead. The first
// failure ends it, and steps already accepted are not undone. The store is checked again before a
// request that follows another, as it may be gone by then.
QCoro::Task<> AgentEditorState::runSave(QPointer<AgentEditorState> self, QPointer<OstrelStore> store,
                                        QString agentId, AgentDraft draft, std::optional<LookAccess> look,
                                        bool makeLead)
{
    // What the agent may look at first: when that is refused, nothing else is sent.
    if (look) {
        auto changed = co_await store->agentOps()->setLookAccess(agentId, *look);
        if (!changed) {
            if (self)
                self->finish(changed.error().message);
            co_return;
        }
        if (!store) {
            if (self)
                self->finish(OstrelError::notConnected().message);
            co_return;
        }
    }
    // Without look there is no earlier check here: a QCoro task starts at once, so nothing has
    // been awaited since save() tested the store.
    auto saved = co_await store->agentOps()->saveAgent(agentId, std::move(draft));
    if (!saved) {
        if (self)
            self->finish(saved.error().message);
        co_return;
    }
    if (makeLead) {
        if (!store) {
            if (self)
                self->finish(OstrelError::notConnected().message);
            co_return;
        }
        auto led = co_await store->agentOps()->makeLeadAwaited(agentId);
        if (!led) {
            if (self)
                self->finish(led.error().message);
            co_return;
        }
    }
    if (!self)
        co_return;
    self->finish(std::nullopt);
    emit self->closeRequested();
}

void AgentEditorState::remove()
{
    setRemoving(false);
    if (!m_facts.agent || !m_store)
        return;
    m_facts.busy = true;
    m_facts.error.reset();
    refresh();
    runRemove(QPointer<AgentEditorState>(this), m_store, m_facts.agent->id);
}

QCoro::Task<> AgentEditorState::runRemove(QPointer<AgentEditorState> self, QPointer<OstrelStore> store,
                                          QString agentId)
{
    auto removed = co_await store->agentOps()->deleteAgent(agentId);
    if (!self)
        co_return;
    if (!removed) {
        self->finish(removed.error().message);
        co_return;
    }
    // finish() comes before closeRequested, so busy is already down when the sheet reacts by
    // closing.
    self->finish(std::nullopt);
    emit self->closeRequested();
}

} // namespace ostrel
