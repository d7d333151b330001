#pragma once
// OtherDevicesModel: the Server page's section on the addresses at which the
// server answers the user's other devices (one for the server, one for its
// Workspace): it reads them when shown and whenever the store's address
// changes, saves typed ones (trimmed, the Workspace filled in on the next
// port), clears both, and says what Tailscale does for them. On another
// computer's server, or where the server fixed them at its start, they are
// shown read only.
//
// Made by the section; main thread. A read or save still out when the
// section goes writes nothing; a read made stale by a newer one is dropped.

#include <optional>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "common/Following.h"
#include "model/NetworkInfo.h"
#include "store/OstrelStore.h"

namespace ostrel {

class Environments;

// What a save sends, or why it sends nothing.
struct NetworkSave {
    std::optional<QString> publicUrl;
    std::optional<QString> workspacePublicUrl;
    QString refusal; // set: nothing is sent
    bool operator==(const NetworkSave&) const = default;
};

class OtherDevicesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("environments/Environments.h")
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY inputsChanged)
    Q_PROPERTY(ostrel::Environments* environments READ environments WRITE setEnvironments NOTIFY inputsChanged)
    Q_PROPERTY(bool locked READ locked WRITE setLocked NOTIFY inputsChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY changed)
    Q_PROPERTY(QString workspaceAddress READ workspaceAddress WRITE setWorkspaceAddress NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString footer READ footer NOTIFY changed)
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY changed)
    Q_PROPERTY(QString shownAddress READ shownAddress NOTIFY changed)
    Q_PROPERTY(QString shownWorkspaceAddress READ shownWorkspaceAddress NOTIFY changed)
    Q_PROPERTY(QString lockLine READ lockLine NOTIFY changed)
    Q_PROPERTY(QString addressPrompt READ addressPrompt NOTIFY changed)
    Q_PROPERTY(bool showsTailscaleButton READ showsTailscaleButton NOTIFY changed)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY changed)
    Q_PROPERTY(bool showsStopAnswering READ showsStopAnswering NOTIFY changed)
    Q_PROPERTY(TailscaleState tailscaleState READ tailscaleState NOTIFY changed)
    Q_PROPERTY(QString tailscaleAddress READ tailscaleAddress NOTIFY changed)
    Q_PROPERTY(QString forwardedText READ forwardedText NOTIFY changed)
    Q_PROPERTY(QStringList commands READ commands NOTIFY changed)

public:
    // What the Tailscale status says: nothing, that it passes both addresses
    // on, or the commands that make it do so.
    enum class TailscaleState { None, Forwarded, NotForwarded };
    Q_ENUM(TailscaleState)

    explicit OtherDevicesModel(QObject* parent = nullptr);

    // Trims both addresses and fills in an empty or absent Workspace address
    // with the server's address on the next port.
    static NetworkSave prepare(std::optional<QString> publicUrl, std::optional<QString> workspaceUrl);
    static inline const QString unusableText
        = QStringLiteral("That is not an address Ostrel can use. Nothing was saved.");

    OstrelStore* store() const { return m_store; }
    void setStore(OstrelStore* store);
    Environments* environments() const { return m_environments; }
    void setEnvironments(Environments* environments);
    bool locked() const { return m_locked; }
    void setLocked(bool locked);

    QString address() const { return m_address; }
    void setAddress(const QString& address);
    QString workspaceAddress() const { return m_workspaceAddress; }
    void setWorkspaceAddress(const QString& address);
    const std::optional<NetworkInfo>& info() const { return m_info; }
    bool loaded() const { return m_info.has_value(); }
    bool loading() const { return !m_info && m_error.isEmpty(); }
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }

    QString footer() const;
    bool readOnly() const { return m_locked || (m_info && m_info->fixed); }
    QString shownAddress() const;
    QString shownWorkspaceAddress() const;
    // Empty unless locked.
    QString lockLine() const;
    QString addressPrompt() const;
    bool showsTailscaleButton() const;
    bool saveEnabled() const;
    bool showsStopAnswering() const;
    TailscaleState tailscaleState() const;
    QString tailscaleAddress() const;
    QString forwardedText() const;
    QStringList commands() const;

    Q_INVOKABLE void load();
    Q_INVOKABLE void save();
    Q_INVOKABLE void useTailscale();
    Q_INVOKABLE void stopAnswering();
    // Takes the server's answer: both fields show its addresses again.
    void apply(const NetworkInfo& info);

signals:
    void inputsChanged();
    void changed();

private:
    void saveAddresses(std::optional<QString> publicUrl, std::optional<QString> workspaceUrl);
    static QCoro::Task<> runLoad(QPointer<OtherDevicesModel> self, QPointer<OstrelStore> store, int generation);
    static QCoro::Task<> runSave(QPointer<OtherDevicesModel> self, QPointer<OstrelStore> store, NetworkSave save);
    void setError(const QString& error);
    bool tailscaleIsPublic() const;

    QPointer<OstrelStore> m_store;
    QPointer<Environments> m_environments;
    Connections m_storeConnections;
    Connections m_environmentsConnections;
    bool m_locked = false;
    std::optional<NetworkInfo> m_info;
    QString m_address;
    QString m_workspaceAddress;
    QString m_error;
    bool m_busy = false;
    int m_loads = 0;
};

} // namespace ostrel
