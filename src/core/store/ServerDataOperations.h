#pragma once
// ServerDataOperations: the server records the views read or change on
// demand (Workspace history, secrets, storage, usage, addresses, push,
// updates, Health, chat search, shortcuts), what the chat's checker of
// relative file paths is given, and the settings read of the save queue.
// Owned by its OstrelStore (`store.serverData`), which it sees through its
// context; lives on the main thread and never outlives the store.
//
// Each fails with "Ostrel is not connected." when the store has no client.
// Replies about push, updates, Health and usage are kept in the store
// whenever they arrive: a reply after a reconnect is still the server's latest
// word on them.

#include <optional>

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "api/OstrelClient.h"
#include "model/EnvironmentMoment.h"
#include "model/HealthStatus.h"
#include "model/PushStatus.h"
#include "model/RelativeFilesTypes.h"
#include "store/StoreContext.h"

namespace ostrel {

class ServerDataOperations : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A store makes its own server data operations.")

public:
    // What the server data operations see of their store.
    class Context : public StoreContext {
    public:
        virtual const std::optional<UsageReport>& usageReport() const = 0;
        virtual bool isServerOnThisMachine() const = 0;
        virtual ServerFiles serverFiles() const = 0;
        virtual EnvironmentMoment captureMoment() const = 0;
        // Replies the store keeps.
        virtual void applyUsage(const UsageReport& report) = 0;
        virtual void showPush(const PushStatus& push) = 0;
        virtual void showUpdate(const UpdateInfo& update) = 0;
        virtual void showHealth(const HealthStatus& health) = 0;
        // Shows the shortcut overrides at once and queues saving them; the
        // sentence of why they cannot be queued, else none.
        virtual std::optional<QString> queueShortcuts(ShortcutOverrides overrides) = 0;

    protected:
        ~Context() override = default;
    };

    ServerDataOperations(Context& context, QObject* parent);

    ApiTask<QList<Commit>> loadWorkspaceHistory();
    ApiTask<QString> loadWorkspaceDiff(QString hash);
    ApiTask<Ignored> restoreWorkspace(QString hash);
    ApiTask<QList<SecretInfo>> loadSecrets();
    ApiTask<Ignored> saveSecret(QString name, QString value);
    ApiTask<Ignored> deleteSecret(QString name);
    ApiTask<StorageInfo> loadStorage(qint64 days);
    ApiTask<PruneResult> pruneStorage(qint64 days);
    // Reads the usage and takes it unless a report of another boot arrived meanwhile.
    ApiTask<Ignored> loadUsage(bool refresh);
    ApiTask<NetworkInfo> loadNetwork();
    ApiTask<NetworkInfo> setPublicURL(std::optional<QString> serverAddress, std::optional<QString> workspaceAddress);
    ApiTask<Ignored> setPushPreviews(bool previews);
    ApiTask<Ignored> savePushKey(QString keyId, QString teamId, QString key);
    ApiTask<Ignored> deletePushKey();
    ApiTask<Ignored> removePushDevice(QString deviceId);
    ApiTask<QList<PushResult>> sendTestPush();
    ApiTask<UpdateInfo> checkServerUpdate();
    ApiTask<Ignored> resetHealth();
    QCoro::Task<Result<QList<SearchMatch>, OstrelError>> searchChat(QString agentId, QString text);
    // Checks the overrides and queues saving them through the store's
    // shortcut settings.
    ApiTask<Ignored> saveShortcuts(ShortcutOverrides overrides);

    // What the chat's checker of relative file paths is given; each holds
    // the operations (and so their store) weakly and fails with the "moved
    // on" sentence once they are gone.
    using Weak = QPointer<ServerDataOperations>;
    static ApiTask<QMap<QString, RelativeFilesKind>> checkRelativeFiles(Weak self, QList<QString> paths);
    static ApiTask<RelativeFilesPreviewable> loadPreviewableFiles(Weak self, QString messageId,
                                                                  QList<QString> paths);
    static ApiTask<Ignored> actOnRelativeFile(Weak self, RelativeFilesAction action, QString path);
    static std::optional<QUrl> relativeFileImageURL(const Weak& self, const QString& messageId, const QString& path);
    // Only for a server on this machine that offers file actions, while the
    // store is ready and its environment selected.
    static std::optional<RelativeFilesPermit> relativeFilesPermit(const Weak& self);
    // The settings queue's read of the server's settings.
    static ApiTask<ServerSettings> readServerSettings(Weak self);

private:
    OstrelClient* client() const;
    // A request (`call`, a function of OstrelClient& giving its task) whose
    // reply the store keeps through `keep(context, reply)`, even after a
    // reconnect; the caller gets `give(reply)`.
    template <class T, class Call, class Keep, class Give>
    ApiTask<T> keepReply(Call call, Keep keep, Give give);
    template <class Call>
    ApiTask<Ignored> updatePush(Call call);

    Context& m_context;
};

} // namespace ostrel
