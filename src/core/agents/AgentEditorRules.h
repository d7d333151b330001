#pragma once
// The agent editor's rules: its state as plain values, what the sheet shows
// for that state (title, buttons, which sections, their prompts and
// footers, the model rows and the effort entries), and the small changes a
// model choice makes to a draft. No store, no network; any thread.

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "model/Agent.h"
#include "model/AgentDraft.h"
#include "model/AgentRuntime.h"

namespace ostrel {

// The models the editor knows for its agent: being listed, listed, or the
// sentence of why listing failed.
struct ModelList {
    enum class State { loading, ready, failed };
    State state = State::loading;
    QList<ModelOption> options; // ready
    QString failure;            // failed
};

// The created agent and the server's sentence about it, after an Add whose
// check listed models.
struct ConnectedAgent {
    Agent agent;
    QString detail;
};

// Everything the sheet is drawn from.
struct AgentEditorFacts {
    std::optional<Agent> agent; // editing; absent when adding
    std::optional<AgentDraft> draft;
    std::optional<ConnectedAgent> connected;
    std::optional<ModelList> models;
    std::optional<QString> error;
    bool busy = false;
    bool makeLead = false;
    bool isLead = false; // the store's lead is the edited agent
    LookAccess look = LookAccess::off;
};

// "Claude Code", "Codex", "API", "Command line", "ACP", "External app".
QString agentKindLabel(AgentKind kind);
QString agentEditorTitle(const AgentEditorFacts& facts);
// An API agent without a model cannot be finished.
bool draftNeedsModel(const std::optional<AgentDraft>& draft);
// An ACP agent needs a command other than spaces and tabs.
bool draftNeedsCommand(const std::optional<AgentDraft>& draft);
// The reasoning efforts the draft's model accepts; none: no picker.
std::optional<QList<QString>> effortChoices(const std::optional<AgentDraft>& draft,
                                            const std::optional<ModelList>& models);
// "xhigh" reads "Extra high"; others get a capital first letter.
QString effortLabel(const QString& effort);
// Puts the option's model into the draft and drops an effort it does not offer.
void chooseModel(AgentDraft& draft, const ModelOption& option);
// The rows of a ready model list: the server's options, plus the draft's own
// model last when the list lacks it.
QList<ModelOption> modelRows(const QList<ModelOption>& options, const std::optional<QString>& current);

// What the sheet shows; rebuilt whenever the facts change.
struct AgentEditorView {
    Q_GADGET
    QML_VALUE_TYPE(agentEditorView)
    Q_PROPERTY(int form MEMBER form)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString leadingText MEMBER leadingText)
    Q_PROPERTY(QString confirmText MEMBER confirmText)
    Q_PROPERTY(bool confirmEnabled MEMBER confirmEnabled)
    Q_PROPERTY(bool editing MEMBER editing)
    Q_PROPERTY(ostrel::AgentKind kind MEMBER kind)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString baseUrl MEMBER baseUrl)
    Q_PROPERTY(QString command MEMBER command)
    Q_PROPERTY(QString webhookUrl MEMBER webhookUrl)
    Q_PROPERTY(bool shell MEMBER shell)
    Q_PROPERTY(bool tools MEMBER tools)
    Q_PROPERTY(bool health MEMBER health)
    Q_PROPERTY(bool showsApi MEMBER showsApi)
    Q_PROPERTY(QString apiKeyPrompt MEMBER apiKeyPrompt)
    Q_PROPERTY(bool showsCommandLine MEMBER showsCommandLine)
    Q_PROPERTY(bool showsAcpCommand MEMBER showsAcpCommand)
    Q_PROPERTY(QString runtimeAgentId MEMBER runtimeAgentId)
    Q_PROPERTY(bool showsModels MEMBER showsModels)
    Q_PROPERTY(int modelState MEMBER modelState)
    Q_PROPERTY(QString modelFailure MEMBER modelFailure)
    Q_PROPERTY(QVariantList modelRows MEMBER modelRowList)
    Q_PROPERTY(bool showsEfforts MEMBER showsEfforts)
    Q_PROPERTY(QVariantList effortEntries MEMBER effortEntries)
    Q_PROPERTY(int effortIndex MEMBER effortIndex)
    Q_PROPERTY(bool showsFullAccess MEMBER showsFullAccess)
    Q_PROPERTY(QString fullAccessFooter MEMBER fullAccessFooter)
    Q_PROPERTY(bool showsTools MEMBER showsTools)
    Q_PROPERTY(bool showsLook MEMBER showsLook)
    Q_PROPERTY(bool lookOn MEMBER lookOn)
    Q_PROPERTY(bool lookHealthShown MEMBER lookHealthShown)
    Q_PROPERTY(bool lookHealthOn MEMBER lookHealthOn)
    Q_PROPERTY(QStringList lookFooter MEMBER lookFooter)
    Q_PROPERTY(bool showsLead MEMBER showsLead)
    Q_PROPERTY(bool leadOn MEMBER leadOn)
    Q_PROPERTY(bool leadEnabled MEMBER leadEnabled)
    Q_PROPERTY(QString leadFooter MEMBER leadFooter)
    Q_PROPERTY(bool showsWebhook MEMBER showsWebhook)
    Q_PROPERTY(bool showsWebhookKey MEMBER showsWebhookKey)
    Q_PROPERTY(QString webhookKeyPrompt MEMBER webhookKeyPrompt)
    Q_PROPERTY(QString webhookFooter MEMBER webhookFooter)
    Q_PROPERTY(QString error MEMBER error)
    Q_PROPERTY(bool showsRemove MEMBER showsRemove)
    Q_PROPERTY(QString removeTitle MEMBER removeTitle)
    Q_PROPERTY(QString removeAction MEMBER removeAction)
    Q_PROPERTY(QString connectedDetail MEMBER connectedDetail)
    Q_PROPERTY(QString pickModelText MEMBER pickModelText)

public:
    // Which form the sheet shows.
    enum Form { presets = 0, draft = 1, models = 2 };
    // The model section's state: none (no section), loading, ready, failed.
    enum ModelState { noModels = 0, loadingModels = 1, readyModels = 2, failedModels = 3 };

    int form = presets;
    QString title;
    QString leadingText; // "Back", "Cancel", or empty for no button
    QString confirmText; // "Add", "Save", "Done" or their busy forms; empty for no button
    bool confirmEnabled = false;
    bool editing = false;
    AgentKind kind = AgentKind::claudeCode;
    QString name;
    QString baseUrl;
    QString command;
    QString webhookUrl;
    bool shell = false;
    bool tools = true;
    bool health = false;
    bool showsApi = false;
    QString apiKeyPrompt;
    bool showsCommandLine = false;
    bool showsAcpCommand = false;
    QString runtimeAgentId; // empty: no runtime section
    bool showsModels = false;
    int modelState = noModels;
    QString modelFailure;
    QList<ModelOption> modelRowOptions;
    QVariantList modelRowList; // {id, label, description, chosen}
    bool showsEfforts = false;
    QVariantList effortEntries; // {value, label}
    int effortIndex = 0;
    bool showsFullAccess = false;
    QString fullAccessFooter;
    bool showsTools = false;
    bool showsLook = false;
    bool lookOn = false;
    bool lookHealthShown = false;
    bool lookHealthOn = false;
    QStringList lookFooter;
    bool showsLead = false;
    bool leadOn = false;
    bool leadEnabled = false;
    QString leadFooter;
    bool showsWebhook = false;
    bool showsWebhookKey = false;
    QString webhookKeyPrompt;
    QString webhookFooter;
    QString error;
    bool showsRemove = false;
    QString removeTitle;
    QString removeAction;
    QString connectedDetail;
    QString pickModelText; // empty: not shown
};

AgentEditorView agentEditorView(const AgentEditorFacts& facts);

} // namespace ostrel
