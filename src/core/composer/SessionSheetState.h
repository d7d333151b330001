#pragma once
// SessionSheetState: the session sheet of one agent: how full its session
// is, the choice between handoff notes and a blank start, the two-step clear,
// and the one request the sheet may run at a time with its latest error.
//
// Made by the SessionSheet view for one presentation (so every presentation
// starts afresh: notes chosen, no confirmation, idle, no error); binds
// `store` and `agentId`. Main thread only. `closeRequested` asks the view to
// close: after a request succeeded, and whenever the agent is not (or no
// longer) among the store's agents. Closing does not cancel a request that
// runs; it still reaches the store.

#include <optional>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "api/ApiTask.h"
#include "api/Replies.h"
#include "composer/ComposerLayout.h"
#include "model/Agent.h"

namespace ostrel {

class OstrelStore;

class SessionSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("store/OstrelStore.h")
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString agentId READ agentId WRITE setAgentId NOTIFY agentIdChanged)
    Q_PROPERTY(bool hasAgent READ hasAgent NOTIFY agentChanged)
    Q_PROPERTY(ostrel::Agent agent READ agent NOTIFY agentChanged)
    Q_PROPERTY(ostrel::SessionSheetTexts texts READ texts NOTIFY agentChanged)
    Q_PROPERTY(ostrel::SessionFullness fullness READ fullness NOTIFY agentChanged)
    Q_PROPERTY(bool notes READ notes WRITE setNotes NOTIFY notesChanged)
    Q_PROPERTY(bool confirmClear READ confirmClear NOTIFY confirmClearChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY canStartChanged)

public:
    explicit SessionSheetState(QObject* parent = nullptr);

    OstrelStore* store() const;
    void setStore(OstrelStore* store);
    QString agentId() const { return m_agentId; }
    void setAgentId(const QString& agentId);

    bool hasAgent() const { return m_agent.has_value(); }
    Agent agent() const { return m_agent.value_or(Agent()); }
    SessionSheetTexts texts() const { return m_texts; }
    SessionFullness fullness() const { return m_fullness; }
    bool notes() const { return m_notes; }
    void setNotes(bool notes);
    bool confirmClear() const { return m_confirmClear; }
    bool busy() const { return m_busy; }
    // Empty while there is no error.
    QString error() const { return m_error.value_or(QString()); }
    // "Start New Session" works: idle, and the agent is not working.
    bool canStart() const;

    // "Clear Chat…": shows the confirming button; there is no way back.
    Q_INVOKABLE void askToClear();
    Q_INVOKABLE void startNewSession();
    // The confirming button.
    Q_INVOKABLE void clearChat();

signals:
    void storeChanged();
    void agentIdChanged();
    void agentChanged();
    void notesChanged();
    void confirmClearChanged();
    void busyChanged();
    void errorChanged();
    void canStartChanged();
    void closeRequested();

private:
    void refresh();
    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    void run(ApiTask<Ignored> work);
    static QCoro::Task<> await(QPointer<SessionSheetState> self, ApiTask<Ignored> work);

    QPointer<OstrelStore> m_store;
    QString m_agentId;
    QList<QMetaObject::Connection> m_storeConnections;
    std::optional<Agent> m_agent;
    SessionSheetTexts m_texts;
    SessionFullness m_fullness;
    bool m_notes = true;
    bool m_confirmClear = false;
    bool m_busy = false;
    std::optional<QString> m_error;
    bool m_canStart = false;
};

} // namespace ostrel
