#pragma once
// RuntimeSectionState: the "Version" section of the agent sheet: which
// runtime an agent runs on and which version is installed, a check for a
// newer one and the runtime's update on the server.
//
// Made by the section view, which binds `store` and `agentId`; each new
// agent id loads again (keeping an earlier update's result). Main thread
// only. What the section shows is `view`, built by `runtimeSectionView` from
// the state alone, so the rules are tested without a store.

#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "model/AgentRuntime.h"

namespace ostrel {

class OstrelStore;

// What is known of the runtime.
struct RuntimeInfo {
    enum class State { loading, failed, ready };
    State state = State::loading;
    QString failure;                       // failed
    std::optional<RuntimeVersion> version; // ready; none: nothing to report
};

struct RuntimeUpdateResult {
    bool ok = false;
    QString output;
};

struct RuntimeSectionView {
    Q_GADGET
    QML_VALUE_TYPE(runtimeSectionView)
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(int row MEMBER row)
    Q_PROPERTY(QString failure MEMBER failure)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString versionText MEMBER versionText)
    Q_PROPERTY(int status MEMBER status)
    Q_PROPERTY(QString statusText MEMBER statusText)
    Q_PROPERTY(bool showsUpdate MEMBER showsUpdate)
    Q_PROPERTY(bool updating MEMBER updating)
    Q_PROPERTY(QString updateHelp MEMBER updateHelp)
    Q_PROPERTY(bool refreshEnabled MEMBER refreshEnabled)
    Q_PROPERTY(QString footer MEMBER footer)
    Q_PROPERTY(int result MEMBER result)
    Q_PROPERTY(QString resultText MEMBER resultText)

public:
    enum Row { loadingRow = 0, failedRow = 1, readyRow = 2 };
    enum Status { noStatus = 0, available = 1, upToDate = 2 };
    enum Result { noResult = 0, finished = 1, notFinished = 2 };

    bool shown = true; // false: no section at all
    int row = loadingRow;
    QString failure;
    QString name;
    QString versionText; // the installed version or "Version unknown"
    int status = noStatus;
    QString statusText;
    bool showsUpdate = false;
    bool updating = false;
    QString updateHelp;
    bool refreshEnabled = false;
    QString footer; // the runtime's detail; empty: no footer
    int result = noResult;
    QString resultText;
};

RuntimeSectionView runtimeSectionView(const RuntimeInfo& info, bool updating,
                                      const std::optional<RuntimeUpdateResult>& result);

class RuntimeSectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("store/OstrelStore.h")
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString agentId READ agentId WRITE setAgentId NOTIFY agentIdChanged)
    Q_PROPERTY(ostrel::RuntimeSectionView view READ view NOTIFY viewChanged)

public:
    // The view's `row`, `status` and `result`, for QML.
    enum Row { LoadingRow = RuntimeSectionView::loadingRow, FailedRow = RuntimeSectionView::failedRow,
               ReadyRow = RuntimeSectionView::readyRow };
    Q_ENUM(Row)
    enum Status { NoStatus = RuntimeSectionView::noStatus, Available = RuntimeSectionView::available,
                  UpToDate = RuntimeSectionView::upToDate };
    Q_ENUM(Status)
    enum Result { NoResult = RuntimeSectionView::noResult, Finished = RuntimeSectionView::finished,
                  NotFinished = RuntimeSectionView::notFinished };
    Q_ENUM(Result)

    explicit RuntimeSectionState(QObject* parent = nullptr);

    OstrelStore* store() const;
    void setStore(OstrelStore* store);
    QString agentId() const { return m_agentId; }
    void setAgentId(const QString& agentId);
    const RuntimeSectionView& view() const { return m_view; }

    // The refresh button: asks the server to look for a newer version again.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void update();

signals:
    void storeChanged();
    void agentIdChanged();
    void viewChanged();

private:
    void load(bool refresh);
    void redraw();
    static QCoro::Task<> runLoad(QPointer<RuntimeSectionState> self, QPointer<OstrelStore> store, QString agentId,
                                 bool refresh, quint64 generation);
    static QCoro::Task<> runUpdate(QPointer<RuntimeSectionState> self, QPointer<OstrelStore> store,
                                   QString agentId);

    QPointer<OstrelStore> m_store;
    QString m_agentId;
    RuntimeInfo m_info;
    bool m_updating = false;
    std::optional<RuntimeUpdateResult> m_result;
    quint64 m_generation = 0; // of the agent id: a load for another agent is dropped
    RuntimeSectionView m_view;
};

} // namespace ostrel
