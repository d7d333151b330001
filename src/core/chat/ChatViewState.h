#pragma once
// ChatViewState: the chat pane of one agent, everything the view decides.
// The view makes one per shown agent (its identity is the agent's id, so
// choosing another agent starts afresh) and gives it the views' services,
// the store, the window's AppUI and the agent's id. It holds the message window, whether
// the list follows its end, the jumps with their flash, and it carries out
// the row actions and drops. The search (ChatSearchState) and the message
// map (MessageMapState) are its parts, reached as `search` and `map`.
//
// Scrolling itself is the list view's: this object asks for it through the
// signals `scrollToEndRequested`, `jumpRequested` and `holdRequested`, and
// learns where the list stands through `reportGeometry` and
// `reportVisibleRows`. Main thread; its tasks hold it weakly and compare a
// generation after every wait, so a newer jump makes an older one stop.

#include <optional>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "chat/ChatRules.h"
#include "chat/ChatSearchState.h"
#include "chat/ChatWindowModel.h"
#include "chat/MessageMapState.h"
#include "message/MessageRowLayout.h"
#include "model/Agent.h"
#include "model/Message.h"

namespace ostrel {

class AppUI;
class OstrelStore;
class Scheduler;
class ViewServices;

class ChatViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("store/OstrelStore.h")
    Q_MOC_INCLUDE("window/AppUI.h")
    Q_MOC_INCLUDE("settings/ViewServices.h")
    Q_PROPERTY(ostrel::ViewServices* services READ services WRITE setServices REQUIRED)
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ostrel::AppUI* ui READ ui WRITE setUi NOTIFY uiChanged)
    Q_PROPERTY(QString agentId READ agentId WRITE setAgentId NOTIFY agentIdChanged)
    Q_PROPERTY(ostrel::Agent agent READ agent NOTIFY agentChanged)
    Q_PROPERTY(ostrel::ChatWindowModel* window READ window CONSTANT)
    Q_PROPERTY(ostrel::ChatSearchState* search READ search CONSTANT)
    Q_PROPERTY(ostrel::MessageMapState* map READ map CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY threadChanged)
    Q_PROPERTY(int messageCount READ messageCount NOTIFY threadChanged)
    Q_PROPERTY(QString newestId READ newestId NOTIFY threadChanged)
    Q_PROPERTY(bool pinned READ pinned WRITE setPinned NOTIFY pinnedChanged)
    Q_PROPERTY(bool leaving READ leaving NOTIFY leavingChanged)
    Q_PROPERTY(bool loadingEarlier READ loadingEarlier NOTIFY loadingEarlierChanged)
    Q_PROPERTY(bool earlierOffered READ earlierOffered NOTIFY windowChanged)
    Q_PROPERTY(bool setupShown READ setupShown NOTIFY windowChanged)
    Q_PROPERTY(bool emptyNoteShown READ emptyNoteShown NOTIFY windowChanged)
    Q_PROPERTY(QString emptyNote READ emptyNote NOTIFY agentChanged)
    Q_PROPERTY(QStringList suggestions READ suggestions CONSTANT)
    Q_PROPERTY(QStringList setupTexts READ setupTexts NOTIFY agentChanged)
    Q_PROPERTY(QString setupAddress READ setupAddress NOTIFY agentChanged)
    Q_PROPERTY(QString flashing READ flashing NOTIFY flashingChanged)

public:
    enum class Anchor { Top, Center, End, Place };
    Q_ENUM(Anchor)

    explicit ChatViewState(QObject* parent = nullptr);
    ~ChatViewState() override;

    ViewServices* services() const { return m_services; }
    void setServices(ViewServices* services);
    // The views' timers: jumps settling, the flash, the search's pause; none
    // without services, and then those wait for nothing.
    Scheduler* scheduler() const;
    OstrelStore* store() const { return m_store; }
    void setStore(OstrelStore* store);
    AppUI* ui() const { return m_ui; }
    void setUi(AppUI* ui);
    QString agentId() const { return m_agentId; }
    void setAgentId(const QString& agentId);
    Agent agent() const { return m_agent; }
    ChatWindowModel* window() const { return m_window; }
    ChatSearchState* search() const { return m_search; }
    MessageMapState* map() const { return m_map; }

    bool loaded() const;
    int messageCount() const;
    QString newestId() const;
    // The newest message is not streaming any more.
    bool settled() const { return m_settled; }
    bool pinned() const { return m_pinned; }
    void setPinned(bool pinned);
    bool leaving() const { return m_leaving; }
    bool loadingEarlier() const { return m_loadingEarlier; }
    bool earlierOffered() const;
    bool setupShown() const;
    bool emptyNoteShown() const;
    QString emptyNote() const;
    QStringList suggestions() const { return chatrules::suggestions(); }
    QStringList setupTexts() const;
    QString setupAddress() const { return m_agent.mcpUrl.value_or(QString()); }
    QString flashing() const { return m_flashing; }
    std::optional<qint64> from() const { return m_window->from(); }

    // ---- what the list reports -------------------------------------------------

    // The list's content height, its own height and its offset from the top
    // of the content; `dragging` while the user moves it.
    Q_INVOKABLE void reportGeometry(double contentHeight, double viewHeight, double scrolled, bool dragging);
    // The user started moving the list: any jump or end work gives way.
    Q_INVOKABLE void userScrolled();
    // The ids of the rows on screen, first to last.
    Q_INVOKABLE void reportVisibleRows(const QStringList& ids);

    // ---- actions ----------------------------------------------------------------

    Q_INVOKABLE void showEarlier();
    Q_INVOKABLE void goToNewest();
    // The composer's send: back to following the end.
    Q_INVOKABLE void followAfterSend();
    Q_INVOKABLE void jumpToMessage(const QString& id, ostrel::ChatViewState::Anchor anchor, bool flash);
    // Keeps only files of this device and hands them to the composer.
    Q_INVOKABLE void acceptDrop(const QList<QUrl>& urls);

    Q_INVOKABLE ostrel::RowActions rowActions(const ostrel::Message& message) const;
    Q_INVOKABLE void retry(const ostrel::Message& message);
    Q_INVOKABLE void resend(const ostrel::Message& message);
    Q_INVOKABLE void cancel(const ostrel::Message& message);
    Q_INVOKABLE void edit(const ostrel::Message& message);
    Q_INVOKABLE void sendNow(const ostrel::Message& message);
    Q_INVOKABLE void reply(const ostrel::Message& message);
    Q_INVOKABLE void sendSuggestion(const QString& text);

    // Brings a search match to view, loading older messages when it lies
    // before them.
    void showMatch(const SearchMatch& found);

    // The thread the pane shows (empty when not loaded).
    QList<Message> threadMessages() const;

signals:
    void storeChanged();
    void uiChanged();
    void agentIdChanged();
    void agentChanged();
    void threadChanged();
    void windowChanged();
    void pinnedChanged();
    void leavingChanged();
    void loadingEarlierChanged();
    void flashingChanged();
    // The list should show its last row's bottom at its bottom.
    void scrollToEndRequested();
    // The list should bring the row to view; `place` is where in the row the
    // spot to show lies (0 to 1) for Anchor.Place.
    void jumpRequested(int row, ostrel::ChatViewState::Anchor anchor, double place, bool animated);
    // Rows are about to appear above the row with this id: the list keeps
    // it where it stands until `releaseRequested` and the rows have settled.
    void holdRequested(const QString& id);
    void releaseRequested();

private:
    void bindStore();
    void bindThread();
    void refreshAgent();
    void threadUpdated();
    void refreshCurrentMark();
    void setFrom(std::optional<qint64> from);
    void setLeaving(bool leaving);
    void setLoadingEarlier(bool loading);
    void cancelJumps();
    bool follows() const;
    void flash(const QString& id);
    // Widens the window for the message; true when it changed.
    bool revealInWindow(const QString& id);
    void requestJump(const QString& id, Anchor anchor, double place, bool animated);
    void finishJumpLater(qint64 token);
    void setChatError(const QString& sentence);

    static QCoro::Task<> loadEarlierPage(QPointer<ChatViewState> self, qint64 token, QString firstId);
    static QCoro::Task<> chaseMatch(QPointer<ChatViewState> self, qint64 token, SearchMatch found);

    ViewServices* m_services = nullptr;
    QPointer<OstrelStore> m_store;
    QPointer<AppUI> m_ui;
    QString m_agentId;
    Agent m_agent;
    ChatWindowModel* m_window = nullptr;
    ChatSearchState* m_search = nullptr;
    MessageMapState* m_map = nullptr;
    QPointer<MessageListModel> m_thread;
    QList<QMetaObject::Connection> m_storeConnections;
    QList<QMetaObject::Connection> m_threadConnections;

    bool m_pinned = true;
    bool m_leaving = false;
    bool m_dragging = false;
    bool m_loadingEarlier = false;
    bool m_holding = false;
    qint64 m_jumps = 0;
    qint64 m_holds = 0;
    chatrules::Extent m_extent;
    QStringList m_visible;
    QString m_newest;
    bool m_settled = true;
    QString m_flashing;
};

} // namespace ostrel
