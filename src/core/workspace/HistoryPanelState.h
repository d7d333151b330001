#pragma once
// HistoryPanelState: what the Workspace's version history panel shows and
// does. It loads the versions when it comes on screen and again whenever the
// store hears of a newer latest version (a newer load makes an older one's
// answer moot), keeps the one expanded row, the version shown in the diff
// sheet and the one waiting in the restore confirmation, and reveals the
// version the window asks for (AppUI.focusCommit) once the list holds it.
//
// Made by the panel's view and destroyed with it. A restore runs on without
// it: when it succeeds it still makes the window's Workspace load again, and
// what it would have shown in a closed panel is dropped. Main thread only.

#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include "model/WorkspaceRecords.h"
#include "workspace/HistoryVersions.h"

namespace ostrel {

class AppUI;
class OstrelStore;

class HistoryPanelState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("store/OstrelStore.h")
    Q_MOC_INCLUDE("window/AppUI.h")
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ostrel::AppUI* ui READ ui WRITE setUi NOTIFY uiChanged)
    Q_PROPERTY(ostrel::HistoryVersions* versions READ versions CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString openHash READ openHash NOTIFY openHashChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool viewing READ viewing NOTIFY viewingChanged)
    Q_PROPERTY(QString viewingHash READ viewingHash NOTIFY viewingChanged)
    Q_PROPERTY(QString viewingSubject READ viewingSubject NOTIFY viewingChanged)
    Q_PROPERTY(bool restoring READ restoring NOTIFY restoringChanged)
    Q_PROPERTY(QString restoreAction READ restoreAction NOTIFY restoringChanged)
    Q_PROPERTY(QString restoreButtonText READ restoreButtonText NOTIFY busyChanged)
    Q_PROPERTY(QString introText READ introText CONSTANT)
    Q_PROPERTY(QString viewChangesText READ viewChangesText CONSTANT)
    Q_PROPERTY(QString confirmTitle READ confirmTitle CONSTANT)
    Q_PROPERTY(QString confirmMessage READ confirmMessage CONSTANT)
    Q_PROPERTY(int loads READ loads NOTIFY loadsChanged)

public:
    explicit HistoryPanelState(QObject* parent = nullptr);

    OstrelStore* store() const { return m_store; }
    void setStore(OstrelStore* store);
    AppUI* ui() const { return m_ui; }
    void setUi(AppUI* ui);
    HistoryVersions* versions() const { return m_versions; }

    bool loaded() const { return m_loaded; }
    QString error() const { return m_error; }
    QString openHash() const { return m_open; }
    bool busy() const { return m_busy; }
    bool viewing() const { return m_viewing.has_value(); }
    QString viewingHash() const { return m_viewing ? m_viewing->hash : QString(); }
    QString viewingSubject() const { return m_viewing ? m_viewing->subject : QString(); }
    bool restoring() const { return m_restoring.has_value(); }
    QString restoreAction() const { return m_restoring ? restoreActionText(m_restoring->subject) : QString(); }
    QString restoreButtonText() const { return restoreButtonText(m_busy); }
    // Loads started, for tests.
    int loads() const { return m_loads; }

    static QString introText();
    static QString viewChangesText() { return QStringLiteral("View changes"); }
    static QString confirmTitle() { return QStringLiteral("Restore this version?"); }
    static QString confirmMessage();
    static QString restoreActionText(const QString& subject);
    static QString restoreButtonText(bool busy);
    // The header's hint while the row is collapsed or expanded.
    Q_INVOKABLE static QString toggleHint(bool open);

    // Expands a row, or collapses it when it is the expanded one.
    Q_INVOKABLE void toggle(const QString& hash);
    // Opens the diff sheet on a row's version; closes it.
    Q_INVOKABLE void view(int row);
    Q_INVOKABLE void closeViewing();
    // Asks to restore a row's version; the confirmation went away.
    Q_INVOKABLE void askRestore(int row);
    Q_INVOKABLE void dismissRestore();
    // The confirmation's action: restores the version that waits in it.
    Q_INVOKABLE void confirmRestore();
    // Expands and scrolls to the version with `hash` once the list holds it.
    void reveal(const QString& hash);

signals:
    void storeChanged();
    void uiChanged();
    void loadedChanged();
    void errorChanged();
    void openHashChanged();
    void busyChanged();
    void viewingChanged();
    void restoringChanged();
    void loadsChanged();
    // The view scrolls the row to the top.
    void scrollToRow(int row);

private:
    std::optional<QString> key() const;
    void keyMaybeChanged();
    void setError(const QString& error);
    void setBusy(bool busy);
    void setOpen(const QString& hash);
    void takeCommits(QList<Commit> commits);
    // Loads once; with a generation, only while no newer key came.
    static QCoro::Task<> load(QPointer<HistoryPanelState> self, std::optional<quint64> generation);
    static QCoro::Task<> restore(QPointer<HistoryPanelState> self, QPointer<OstrelStore> store, QPointer<AppUI> ui,
                                 QString hash);

    QPointer<OstrelStore> m_store;
    QPointer<AppUI> m_ui;
    HistoryVersions* m_versions;
    std::optional<std::optional<QString>> m_key;
    quint64 m_generation = 0;
    bool m_loaded = false;
    QString m_error;
    QString m_open;
    bool m_busy = false;
    std::optional<Commit> m_viewing;
    std::optional<Commit> m_restoring;
    int m_loads = 0;
};

} // namespace ostrel
