#pragma once
// Loading and saving the update feed of development builds: the preference
// holds {"url": ...} and the token lives in the secret store under the
// preference's name. Tasks, because the secret store answers later; the
// caller (the app updater) reads and writes the preference itself.

#include <memory>
#include <optional>

#include <QJsonValue>

#include <QCoroTask>

#include "model/DevFeed.h"
#include "platform/SecretStore.h"

namespace ostrel {

// The stored feed: `stored` is the preference's value (undefined when the key
// is missing). Anything that does not read as {"url": text}, a missing token
// or a secret store that does not answer gives none.
QCoro::Task<std::optional<DevFeed>> loadDevFeed(QJsonValue stored, std::shared_ptr<SecretStore> secrets);

// Saves the token of `feed` (or removes it when there is no feed) and gives
// the preference value to write: {"url": ...}, or undefined to remove the
// key. On failure nothing was saved and the preference must stay as it is.
QCoro::Task<SecretResult<QJsonValue>> saveDevFeed(std::optional<DevFeed> feed, std::shared_ptr<SecretStore> secrets);

} // namespace ostrel
