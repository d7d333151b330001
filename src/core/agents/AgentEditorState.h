#pragma once
// AgentEditorState: the agent sheet's state and actions, for adding an agent
// (from a preset, then optionally choosing its model) or editing one.
//
// Made by the sheet for one presentation and dropped with it, so nothing
// typed into it (API and webhook keys included) outlives the sheet. Binds
// `store` and then `agentId` (empty when adding); the edited agent is the one
// the store held when both were known, and stays so for the sheet's life.
// Main thread only.
//
// Add, Save, Done and Remove each run one request sequence through the
// store's agent operations; `busy` holds while it runs and a failure's
// sentence lands in the view's `error`, leaving the draft as it was. A
// sequence keeps its own copy of the draft and goes on even when the sheet
// closes meanwhile. `closeRequested` asks the view to close.

#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "agents/AgentEditorRules.h"
#include "common/Following.h"

namespace ostrel {

class OstrelStore;

class AgentEditorState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("store/OstrelStore.h")
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString agentId READ agentId WRITE setAgentId NOTIFY agentIdChanged)
    Q_PROPERTY(ostrel::AgentEditorView view READ view NOTIFY viewChanged)
    Q_PROPERTY(QVariantList presets READ presets NOTIFY presetsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY viewChanged)
    Q_PROPERTY(bool removing READ removing WRITE setRemoving NOTIFY removingChanged)

public:
    // The view's `form` and `modelState`, for QML.
    enum Form { Presets = AgentEditorView::presets, Draft = AgentEditorView::draft, Models = AgentEditorView::models };
    Q_ENUM(Form)
    enum ModelState {
        NoModels = AgentEditorView::noModels,
        LoadingModels = AgentEditorView::loadingModels,
        ReadyModels = AgentEditorView::readyModels,
        FailedModels = AgentEditorView::failedModels,
    };
    Q_ENUM(ModelState)

    explicit AgentEditorState(QObject* parent = nullptr);
    ~AgentEditorState() override;

    OstrelStore* store() const;
    void setStore(OstrelStore* store);
    QString agentId() const { return m_agentId; }
    void setAgentId(const QString& agentId);

    const AgentEditorView& view() const { return m_view; }
    // The preset rows: {id, title, blurb, status (empty: none), found}.
    QVariantList presets() const;
    bool busy() const { return m_facts.busy; }
    bool removing() const { return m_removing; }
    void setRemoving(bool removing);
    const AgentEditorFacts& facts() const { return m_facts; }

    Q_INVOKABLE void choosePreset(int index);
    // Back to the presets; the draft and the error go.
    Q_INVOKABLE void back();
    Q_INVOKABLE void setName(const QString& name);
    // A text setting: "baseUrl", "apiKey", "command", "webhookUrl", "webhookKey".
    Q_INVOKABLE void setText(const QString& key, const QString& text);
    // A switch: "shell", "tools", "health".
    Q_INVOKABLE void setSwitch(const QString& key, bool on);
    Q_INVOKABLE void setLookWorkspace(bool on);
    Q_INVOKABLE void setLookHealth(bool on);
    Q_INVOKABLE void setMakeLead(bool on);
    // A row of the model list, by its place.
    Q_INVOKABLE void chooseModelRow(int row);
    // An entry of the effort picker, by its place (0: the default).
    Q_INVOKABLE void chooseEffort(int entry);

    // The confirming button: Add, Save or Done by the state.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void add();
    Q_INVOKABLE void save();
    Q_INVOKABLE void remove();

signals:
    void storeChanged();
    void agentIdChanged();
    void viewChanged();
    void presetsChanged();
    void removingChanged();
    void closeRequested();

private:
    void bind();
    void refresh();
    void updateDraft(const std::function<void(AgentDraft&)>& change);
    void finish(std::optional<QString> error);
    void startLoadingModels();

    static QCoro::Task<> loadModels(QPointer<AgentEditorState> self, QString agentId);
    static QCoro::Task<> runAdd(QPointer<AgentEditorState> self, QPointer<OstrelStore> store, AgentDraft draft);
    static QCoro::Task<> runSave(QPointer<AgentEditorState> self, QPointer<OstrelStore> store, QString agentId,
                                 AgentDraft draft, std::optional<LookAccess> look, bool makeLead);
    static QCoro::Task<> runRemove(QPointer<AgentEditorState> self, QPointer<OstrelStore> store, QString agentId);

    QPointer<OstrelStore> m_store;
    QString m_agentId;
    Connections m_storeConnections;
    bool m_bound = false;
    AgentEditorFacts m_facts;
    AgentEditorView m_view;
    bool m_removing = false;
};

} // namespace ostrel
