#pragma once
// LogsPanelState: what the Workspace's logs panel shows, and its poll. While
// the panel is on screen it asks the server for the Workspace logs at once
// and then every 3 seconds; a change of the backend's state starts the poll
// over, so the panel fetches at once. Failures are silent: the panel keeps
// what it had (nothing before the first success).
//
// Made by the panel's view and destroyed with it, which ends its poll: a
// reply that arrives after that is dropped. The view hands it the views'
// services, whose scheduler times the pause between fetches (without one it
// fetches once); made in QML, it starts polling once it is complete. Main
// thread only.

#include <chrono>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include "model/WorkspaceRecords.h"

namespace ostrel {

class OstrelStore;
class Scheduler;
class ViewServices;

class LogsPanelState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("store/OstrelStore.h")
    Q_MOC_INCLUDE("settings/ViewServices.h")
    Q_PROPERTY(ostrel::ViewServices* services READ services WRITE setServices REQUIRED)
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY logsChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY logsChanged)
    Q_PROPERTY(bool hasPageErrors READ hasPageErrors NOTIFY logsChanged)
    Q_PROPERTY(QString pageErrorsText READ pageErrorsText NOTIFY logsChanged)
    Q_PROPERTY(QString outputText READ outputText NOTIFY logsChanged)
    Q_PROPERTY(int fetches READ fetches NOTIFY fetchesChanged)

public:
    static constexpr std::chrono::seconds pollInterval{3};

    // Made by a view, which hands it `services`.
    explicit LogsPanelState(QObject* parent = nullptr);
    // Polls on `scheduler`, which outlives the panel.
    LogsPanelState(Scheduler& scheduler, QObject* parent = nullptr);

    void classBegin() override { m_complete = false; }
    void componentComplete() override;

    ViewServices* services() const { return m_services; }
    void setServices(ViewServices* services) { m_services = services; }
    OstrelStore* store() const { return m_store; }
    void setStore(OstrelStore* store);

    const std::optional<WorkspaceLogs>& logs() const { return m_logs; }
    bool loaded() const { return m_logs.has_value(); }
    QString statusLine() const { return m_logs ? backendSummary(m_logs->backend) : QString(); }
    bool hasPageErrors() const { return m_logs && !m_logs->pageErrors.isEmpty(); }
    QString pageErrorsText() const;
    QString outputText() const { return m_logs ? outputText(m_logs->logs) : QString(); }
    // Fetches started, for tests.
    int fetches() const { return m_fetches; }

    static QString backendSummary(const BackendStatus& backend);
    static QString pageErrorLine(const WorkspacePageError& error);
    static QString outputText(const QList<QString>& lines);

signals:
    void storeChanged();
    void logsChanged();
    void fetchesChanged();

private:
    // The poll's key: the backend's state, none without Workspace information.
    std::optional<BackendStatus::State> key() const;
    void keyMaybeChanged();
    void restart();
    static QCoro::Task<> fetch(QPointer<LogsPanelState> self, quint64 generation);

    // The scheduler given, else that of the services.
    Scheduler* scheduler() const;

    ViewServices* m_services = nullptr;
    Scheduler* m_scheduler = nullptr;
    bool m_complete = true;
    QPointer<OstrelStore> m_store;
    std::optional<std::optional<BackendStatus::State>> m_key;
    std::optional<WorkspaceLogs> m_logs;
    quint64 m_generation = 0;
    int m_fetches = 0;
};

} // namespace ostrel
