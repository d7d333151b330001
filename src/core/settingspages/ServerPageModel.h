#pragma once
// ServerPageModel: the Server page of the selected environment: the section
// about the server the window is connected to (its status, address, version
// and whether this computer is paired with it), and which of the sections
// for this computer's own server and for other devices it shows. The view
// lays it out; every text and the presence of each row is decided here.
// Made by the page; main thread.

#include <optional>

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "common/Following.h"
#include "store/OstrelStore.h"

namespace ostrel {

class Environments;

// What the page is drawn from.
struct ServerPageInputs {
    bool active = false; // an environment is selected
    QString environmentName;
    QUrl address;
    bool paired = false; // this computer signed in to that server as a device
    bool unpaired = false;
    OstrelStore::Status status = OstrelStore::Status::connecting;
    bool connectError = false;
    std::optional<QString> serverMachine;
    std::optional<QString> version; // as shown ("v1.4.0")
};

struct ServerPageTexts {
    bool shown = false;
    QString header;
    QString status;
    QString address;
    QString version;       // empty: no Version row
    QString thisComputer;  // empty: no This Computer row
    bool localServer = false;
    bool otherDevices = false;
    bool otherDevicesLocked = false;
    bool operator==(const ServerPageTexts&) const = default;
};

class ServerPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("environments/Environments.h")
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY inputsChanged)
    Q_PROPERTY(ostrel::Environments* environments READ environments WRITE setEnvironments NOTIFY inputsChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString header READ header NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString address READ address NOTIFY changed)
    Q_PROPERTY(QString version READ version NOTIFY changed)
    Q_PROPERTY(QString thisComputer READ thisComputer NOTIFY changed)
    Q_PROPERTY(bool localServer READ localServer NOTIFY changed)
    Q_PROPERTY(bool otherDevices READ otherDevices NOTIFY changed)
    Q_PROPERTY(bool otherDevicesLocked READ otherDevicesLocked NOTIFY changed)

public:
    explicit ServerPageModel(QObject* parent = nullptr);

    // How a store's connection reads: "Connected", "Reconnecting…" and so on.
    static QString statusText(bool unpaired, OstrelStore::Status status, bool connectError);
    static ServerPageTexts describe(const ServerPageInputs& inputs);

    OstrelStore* store() const { return m_store; }
    void setStore(OstrelStore* store);
    Environments* environments() const { return m_environments; }
    void setEnvironments(Environments* environments);

    bool shown() const { return m_texts.shown; }
    QString header() const { return m_texts.header; }
    QString status() const { return m_texts.status; }
    QString address() const { return m_texts.address; }
    QString version() const { return m_texts.version; }
    QString thisComputer() const { return m_texts.thisComputer; }
    bool localServer() const { return m_texts.localServer; }
    bool otherDevices() const { return m_texts.otherDevices; }
    bool otherDevicesLocked() const { return m_texts.otherDevicesLocked; }

signals:
    void inputsChanged();
    void changed();

private:
    void update();
    ServerPageInputs gather() const;

    QPointer<OstrelStore> m_store;
    QPointer<Environments> m_environments;
    Connections m_storeConnections;
    Connections m_environmentsConnections;
    ServerPageTexts m_texts;
};

} // namespace ostrel
