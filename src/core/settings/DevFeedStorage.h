#pragma once
// Loading and saving the update feed of development builds. The feed lives
// whole in the secret store, as {"url": ..., "token": ...} under the name
// "ostrel.devFeed". A feed left in the preference of that name (the same
// JSON) is read when the secret store has none, moved into the secret store
// and then removed from the preferences. Tasks, because the secret store
// answers later.

#include <memory>
#include <optional>

#include <QCoroTask>

#include "model/DevFeed.h"
#include "platform/SecretStore.h"

namespace ostrel {

class Defaults;

// The stored feed. A record that does not read as {"url": text, "token":
// text} counts as none and is left where it is; so does everything when the
// secret store does not answer. `defaults` outlives the task.
QCoro::Task<std::optional<DevFeed>> loadDevFeed(Defaults* defaults, std::shared_ptr<SecretStore> secrets);

// Saves `feed`, or removes the saved one when there is none.
QCoro::Task<SecretResult<SecretDone>> saveDevFeed(std::optional<DevFeed> feed, std::shared_ptr<SecretStore> secrets);

} // namespace ostrel
