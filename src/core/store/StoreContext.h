#pragma once
// What the store's collaborators see of their store. A store is made with a
// `StoreServiceSet` (its preferences, clock and neighbours); each collaborator
// (composer, message actions, agent operations, server data, prompt forms,
// looks) is handed a narrow context instead of the store itself: the client,
// the connection counter, the services, and the few calls into the store that
// its own work needs. The store implements every context and outlives the
// collaborators; collaborators hold the context by reference, main thread only.
//
// A context never hands out the store, so no collaborator includes
// OstrelStore.h and none includes another in a loop.

#include <functional>
#include <optional>

#include <QString>
#include <QtGlobal>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "api/OstrelError.h"
#include "common/Result.h"
#include "model/AgentRuntime.h"
#include "model/ServerState.h"
#include "model/Usage.h"
#include "settings/LaunchGuard.h"
#include "store/StoreServices.h"

namespace ostrel {

class Defaults;
class OstrelClient;
class Scheduler;
class SystemAppearance;

// Whether the server offers actions on the files that messages name, and
// pictures of them.
struct ServerFiles {
    Q_GADGET
    QML_VALUE_TYPE(serverFiles)
    Q_PROPERTY(bool actions MEMBER actions)
    Q_PROPERTY(bool pictures MEMBER pictures)

public:
    bool actions = false;
    bool pictures = false;
    bool operator==(const ServerFiles&) const = default;
};

// What a store is made with besides its address. `defaults` and `scheduler`
// are required; the neighbours may be left out, and each outlives the store.
struct StoreServiceSet {
    using LookConfirmer = std::function<QCoro::Task<Result<BrokerDone, BrokerCallFailure>>(QString, LookAccess)>;
    using UsageReader = std::function<QCoro::Task<Result<UsageReport, OstrelError>>(bool)>;
    using StateReader = std::function<QCoro::Task<Result<AppInfo, OstrelError>>()>;

    Defaults* defaults = nullptr;
    Scheduler* scheduler = nullptr;
    HostedFolderSource* hosted = nullptr;
    StoreNotifications* notifications = nullptr;
    LookMaker* looks = nullptr;
    // Without a broker, look access on this machine fails as unreachable.
    BrokerLink* broker = nullptr;
    // Without a renderer or a system appearance, looks have no backdrop
    // and "system" counts as light.
    LookRenderer* lookRenderer = nullptr;
    SystemAppearance* systemAppearance = nullptr;
    ShortcutSettings* shortcutSettings = nullptr;
    // Replacements of the owner's confirmation of a look-access change
    // and of the client's usage and state reads; empty uses the real ones.
    LookConfirmer confirmLook;
    UsageReader readUsage;
    StateReader readState;
    // The address of this computer's own server; look access goes through
    // the broker only for a store at this address. None: never.
    std::optional<QUrl> ownServerURL;
    // The launch mode; none means this process's own.
    std::optional<LaunchGuard::Mode::Kind> launchMode;
};

// The preferences a store keeps on this device, per environment.
enum class StoreDefault { selectedAgent, theme, appearance, uiFont, fontSizes, dismissedServerUpdate };
// The key of one of them for the environment `scope` (empty for the idle store).
QString storeDefaultsKey(StoreDefault kind, const QString& scope);

// The part of the store that every collaborator sees.
class StoreContext {
public:
    // The client of the store's server; none for the idle store.
    virtual OstrelClient* client() const = 0;
    // The number of the present connection: an answer that started on
    // another one is stale.
    virtual qint64 connection() const = 0;
    virtual const StoreServiceSet& services() const = 0;

protected:
    virtual ~StoreContext() = default;
};

} // namespace ostrel
