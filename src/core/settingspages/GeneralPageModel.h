#pragma once
// GeneralPageModel: the General settings page of the selected environment:
// which server this is (where it runs, its environment, address and
// version) and its Workspace (how it reloads after an agent's turn, where
// its files are, with Show in Folder and Copy Path when they are on this
// computer). The view lays it out; every text and enabled state is decided
// here. Made by the page; a reveal still running when the page goes writes
// nothing. Main thread.

#include <optional>

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "environments/Environments.h"
#include "environments/HostedFolder.h"
#include "model/ServerSettings.h"
#include "store/OstrelStore.h"
#include "store/SettingsField.h"

namespace ostrel {

// What the page is drawn from.
struct GeneralPageInputs {
    bool active = false; // an environment is selected
    QString environmentName;
    QUrl address;
    bool ready = false;
    std::optional<HostedFolder> answer; // the Workspace folder, when it is on this computer
    std::optional<QString> serverMachine;
    std::optional<QString> serverVersion;
    std::optional<QString> version; // as shown ("v1.4.0")
    std::optional<WorkspaceUpdates> workspaceUpdates;
    SettingsSaving saving;
    bool hasWorkspace = false;
};

struct GeneralPageTexts {
    bool shown = false;
    bool here = false;
    QString machine;
    QString runsOn;
    QString runsOnExplanation; // empty: no second line
    QString environment;
    QString address;
    QString version;
    int reloadIndex = 0; // 0 automatically, 1 when the user clicks Reload
    bool reloadEnabled = false;
    QString reloadExplanation;
    QString files;
    QString lockLine; // empty when the folder is shown
    QString footer;
    bool operator==(const GeneralPageTexts&) const = default;
};

class GeneralPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("store/OstrelStore.h")
    Q_MOC_INCLUDE("environments/Environments.h")
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY inputsChanged)
    Q_PROPERTY(ostrel::Environments* environments READ environments WRITE setEnvironments NOTIFY inputsChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool here READ here NOTIFY changed)
    Q_PROPERTY(QString runsOn READ runsOn NOTIFY changed)
    Q_PROPERTY(QString runsOnExplanation READ runsOnExplanation NOTIFY changed)
    Q_PROPERTY(QString environmentName READ environmentName NOTIFY changed)
    Q_PROPERTY(QString address READ address NOTIFY changed)
    Q_PROPERTY(QString version READ version NOTIFY changed)
    Q_PROPERTY(int reloadIndex READ reloadIndex NOTIFY changed)
    Q_PROPERTY(bool reloadEnabled READ reloadEnabled NOTIFY changed)
    Q_PROPERTY(QString reloadExplanation READ reloadExplanation NOTIFY changed)
    Q_PROPERTY(QString files READ files NOTIFY changed)
    Q_PROPERTY(QString folder READ folder NOTIFY changed)
    Q_PROPERTY(QString lockLine READ lockLine NOTIFY changed)
    Q_PROPERTY(QString footer READ footer NOTIFY changed)
    Q_PROPERTY(bool revealing READ revealing NOTIFY changed)
    Q_PROPERTY(QString revealFailure READ revealFailure NOTIFY changed)

public:
    explicit GeneralPageModel(QObject* parent = nullptr);

    static GeneralPageTexts describe(const GeneralPageInputs& inputs);
    static QString reloadExplanation(std::optional<WorkspaceUpdates> updates, const std::optional<QString>& version);

    OstrelStore* store() const { return m_store; }
    void setStore(OstrelStore* store);
    Environments* environments() const { return m_environments; }
    void setEnvironments(Environments* environments);

    bool shown() const { return m_texts.shown; }
    bool here() const { return m_texts.here; }
    QString runsOn() const { return m_texts.runsOn; }
    QString runsOnExplanation() const { return m_texts.runsOnExplanation; }
    QString environmentName() const { return m_texts.environment; }
    QString address() const { return m_texts.address; }
    QString version() const { return m_texts.version; }
    int reloadIndex() const { return m_texts.reloadIndex; }
    bool reloadEnabled() const { return m_texts.reloadEnabled; }
    QString reloadExplanation() const { return m_texts.reloadExplanation; }
    QString files() const { return m_texts.files; }
    QString folder() const { return m_answer ? m_answer->folder : QString(); }
    QString lockLine() const { return m_texts.lockLine; }
    QString footer() const { return m_texts.footer; }
    bool revealing() const { return m_revealing; }
    // The last failed reveal, shown only while the same folder is.
    QString revealFailure() const;

    // 0 reloads automatically, 1 when the user clicks Reload.
    Q_INVOKABLE void chooseReload(int index);
    Q_INVOKABLE void reveal();

signals:
    void inputsChanged();
    void changed();

private:
    void update();
    GeneralPageInputs gather() const;

    QPointer<OstrelStore> m_store;
    QPointer<Environments> m_environments;
    QList<QMetaObject::Connection> m_storeConnections;
    QList<QMetaObject::Connection> m_environmentsConnections;
    GeneralPageTexts m_texts;
    std::optional<HostedFolder> m_answer;
    bool m_revealing = false;
    std::optional<std::pair<HostedFolder, QString>> m_failure;
};

} // namespace ostrel
