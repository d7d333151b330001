/*
 * Keeps the development feed in the secret store as compact JSON and, on loading, moves over one
 * still held in the preferences. Reading and writing share the same two key names, so a saved
 * record reads back.
 */
#include "settings/DevFeedStorage.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "common/Json.h"
#include "settings/Defaults.h"

namespace ostrel {

namespace {

const QString urlKey = QStringLiteral("url");
const QString tokenKey = QStringLiteral("token");

std::optional<DevFeed> decode(const QJsonValue& value)
{
    json::ObjectReader r(value);
    DevFeed feed;
    r.required(urlKey, feed.url);
    r.required(tokenKey, feed.token);
    if (r.failed())
        return std::nullopt;
    return feed;
}

QByteArray encode(const DevFeed& feed)
{
    return QJsonDocument(QJsonObject{{urlKey, feed.url}, {tokenKey, feed.token}}).toJson(QJsonDocument::Compact);
}

} // namespace

QCoro::Task<std::optional<DevFeed>> loadDevFeed(Defaults* defaults, std::shared_ptr<SecretStore> secrets)
{
    if (!secrets)
        co_return std::nullopt;
    const auto stored = co_await secrets->readSecret(DevFeed::preferenceKey);
    if (!stored)
        co_return std::nullopt;
    // The outer result says whether the store answered, the inner one whether it holds a record. A
    // record that does not parse ends the search here; the preferences are not tried.
    if (stored->has_value()) {
        const auto parsed = json::parse(**stored);
        co_return parsed ? decode(*parsed) : std::nullopt;
    }
    if (!defaults)
        co_return std::nullopt;
    // Reads past the command line, so a launch argument is never moved into the secret store.
    const std::optional<DevFeed> old = decode(defaults->storedValue(DevFeed::preferenceKey));
    if (!old)
        co_return std::nullopt;
    // The token leaves the preference file only once the secret store has it.
    const auto moved = co_await secrets->writeSecret(DevFeed::preferenceKey, encode(*old));
    // After a failed write the preference stays and the next load tries the move again; the feed
    // is returned either way.
    if (moved)
        defaults->remove(DevFeed::preferenceKey);
    co_return old;
}

QCoro::Task<SecretResult<SecretDone>> saveDevFeed(std::optional<DevFeed> feed, std::shared_ptr<SecretStore> secrets)
{
    if (!secrets)
        co_return SecretStoreError{QStringLiteral("No secret store is available on this computer.")};
    if (!feed)
        co_return co_await secrets->removeSecret(DevFeed::preferenceKey);
    co_return co_await secrets->writeSecret(DevFeed::preferenceKey, encode(*feed));
}

} // namespace ostrel
