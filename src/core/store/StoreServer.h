#pragma once
// StoreServer: what one store knows of its server besides the agents and
// their chats: the settings (with the save queue's state and its sentence per
// failed field), the Workspace, what is installed, the server's version and
// machine, its file actions, and the update, Health, push, usage and latest
// commit records. Views bind it as `store.server.…`.
//
// Owned by the store and made with its narrow context; written by the store's
// dispatcher and by the server data operations' replies. Main thread only.
// Every field changes through one compare-then-set helper, so writing an
// equal value notifies nobody.

#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "model/HealthStatus.h"
#include "model/PushStatus.h"
#include "model/ServerSettings.h"
#include "model/ServerState.h"
#include "model/Usage.h"
#include "model/WorkspaceRecords.h"
#include "store/SettingsSaves.h"
#include "store/StoreContext.h"

namespace ostrel {

class OstrelStore;

class StoreServer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A store makes its server's state.")

    Q_PROPERTY(ostrel::ServerSettings settings READ settings NOTIFY settingsChanged)
    Q_PROPERTY(ostrel::SettingsSaving settingsSaving READ settingsSaving NOTIFY settingsSavingChanged)
    Q_PROPERTY(ostrel::SettingsSaves* settingsSaves READ settingsSaves CONSTANT)
    Q_PROPERTY(bool hasWorkspace READ hasWorkspace NOTIFY workspaceChanged)
    Q_PROPERTY(ostrel::WorkspaceInfo workspace READ workspaceValue NOTIFY workspaceChanged)
    Q_PROPERTY(ostrel::Installed installed READ installed NOTIFY installedChanged)
    Q_PROPERTY(QString version READ versionText NOTIFY versionChanged)
    Q_PROPERTY(QString build READ buildText NOTIFY buildChanged)
    Q_PROPERTY(QString machine READ machineText NOTIFY machineChanged)
    Q_PROPERTY(ostrel::ServerFiles files READ files NOTIFY filesChanged)
    Q_PROPERTY(bool isService READ isService NOTIFY isServiceChanged)
    Q_PROPERTY(ostrel::UpdateInfo update READ updateValue NOTIFY updateChanged)
    Q_PROPERTY(ostrel::HealthStatus health READ healthValue NOTIFY healthChanged)
    Q_PROPERTY(ostrel::UsageReport usageReport READ usageReportValue NOTIFY usageReportChanged)
    Q_PROPERTY(ostrel::PushStatus push READ pushValue NOTIFY pushChanged)
    Q_PROPERTY(ostrel::Commit latestCommit READ latestCommitValue NOTIFY latestCommitChanged)
    Q_PROPERTY(QString dismissedUpdate READ dismissedUpdateText NOTIFY dismissedUpdateChanged)

public:
    // `scope` names the store's preferences (StoreContext.h).
    StoreServer(const StoreContext& context, QString scope, QObject* parent);
    ~StoreServer() override;

    const ServerSettings& settings() const { return m_settings; }
    // The save queue's state and its sentence per failed field, as last shown.
    const SettingsSaving& settingsSaving() const { return m_settingsSaving; }
    const SettingsProblems& settingsProblems() const { return m_settingsProblems; }
    // Every change of a server-kept setting goes through it.
    SettingsSaves* settingsSaves() const { return m_settingsSaves.get(); }
    const std::optional<WorkspaceInfo>& workspace() const { return m_workspace; }
    bool hasWorkspace() const { return m_workspace.has_value(); }
    const Installed& installed() const { return m_installed; }
    const std::optional<QString>& version() const { return m_version; }
    const std::optional<QString>& build() const { return m_build; }
    const std::optional<QString>& machine() const { return m_machine; }
    ServerFiles files() const { return m_files; }
    bool isService() const { return m_isService; }
    const std::optional<UpdateInfo>& update() const { return m_update; }
    const std::optional<HealthStatus>& health() const { return m_health; }
    const std::optional<UsageReport>& usageReport() const { return m_usageReport; }
    const std::optional<PushStatus>& push() const { return m_push; }
    const std::optional<Commit>& latestCommit() const { return m_latestCommit; }
    // The server update the user hid; kept per environment.
    const std::optional<QString>& dismissedUpdate() const { return m_dismissedUpdate; }
    void dismissUpdate(const QString& version);

    Q_INVOKABLE QString formatVersion(const QString& version) const;
    // Where the custom background picture is loaded from; none without one.
    std::optional<QUrl> makeBackgroundURL() const;
    // The same for the views: empty without one.
    Q_INVOKABLE QUrl backgroundURL() const { return makeBackgroundURL().value_or(QUrl()); }

    // ---- written by the dispatcher and the server data operations ----------

    // The server's part of a state snapshot; its settings go through the queue.
    void showState(const AppInfo& info);
    // A new connection: what the server offers for files is asked again.
    void handleReconnect();
    // The device is no longer paired: everything the server told is dropped.
    void forget();
    void showPush(const PushStatus& push);
    void showUpdate(const UpdateInfo& update);
    void showHealth(const HealthStatus& health);
    void showLatestCommit(const Commit& commit);
    void showBackend(const BackendStatus& backend);
    // Takes a usage report unless it is older than the one held.
    void applyUsage(const UsageReport& report);
    // Holds a settings value and mirrors its appearance into this device's
    // preferences, so the next launch draws the user's theme before the
    // server answers.
    void showSettings(const ServerSettings& settings);
    // The queue that learns every server value of the settings.
    SettingsQueue& settingsQueue() { return *m_settingsSaves; }

signals:
    void settingsChanged();
    void settingsSavingChanged();
    void settingsProblemsChanged();
    void workspaceChanged();
    void installedChanged();
    void versionChanged();
    void buildChanged();
    void machineChanged();
    void filesChanged();
    void isServiceChanged();
    void updateChanged();
    void healthChanged();
    void usageReportChanged();
    void pushChanged();
    void latestCommitChanged();
    void dismissedUpdateChanged();

private:
    template <class T>
    bool assign(T& field, T value, void (StoreServer::*changed)());
    void showSettingsState(const ServerSettings& settings, const SettingsSaving& saving,
                           const SettingsProblems& problems);
    void readPresetSettings();
    QString key(StoreDefault kind) const { return storeDefaultsKey(kind, m_scope); }

    WorkspaceInfo workspaceValue() const { return m_workspace.value_or(WorkspaceInfo{}); }
    QString versionText() const { return m_version.value_or(QString()); }
    QString buildText() const { return m_build.value_or(QString()); }
    QString machineText() const { return m_machine.value_or(QString()); }
    UpdateInfo updateValue() const { return m_update.value_or(UpdateInfo{}); }
    HealthStatus healthValue() const { return m_health.value_or(HealthStatus{}); }
    UsageReport usageReportValue() const { return m_usageReport.value_or(UsageReport{}); }
    PushStatus pushValue() const { return m_push.value_or(PushStatus{}); }
    Commit latestCommitValue() const { return m_latestCommit.value_or(Commit{}); }
    QString dismissedUpdateText() const { return m_dismissedUpdate.value_or(QString()); }

    const StoreContext& m_context;
    QString m_scope;
    ServerSettings m_settings;
    SettingsSaving m_settingsSaving;
    SettingsProblems m_settingsProblems;
    std::unique_ptr<SettingsSaves> m_settingsSaves;
    std::optional<WorkspaceInfo> m_workspace;
    Installed m_installed;
    std::optional<QString> m_version;
    std::optional<QString> m_build;
    std::optional<QString> m_machine;
    ServerFiles m_files;
    bool m_isService = false;
    std::optional<UpdateInfo> m_update;
    std::optional<HealthStatus> m_health;
    std::optional<UsageReport> m_usageReport;
    std::optional<QString> m_usageBootBefore; // the boot of a report that a newer boot replaced
    std::optional<PushStatus> m_push;
    std::optional<Commit> m_latestCommit;
    std::optional<QString> m_dismissedUpdate;
};

// What follows a store's server state connects to it (common/Following.h).
StoreServer* signalSource(OstrelStore* store, void (StoreServer::*)());

} // namespace ostrel
