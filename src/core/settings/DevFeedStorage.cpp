#include "settings/DevFeedStorage.h"

#include <QJsonObject>

#include "common/Json.h"

namespace ostrel {

namespace {

const QString urlKey = QStringLiteral("url");

} // namespace

QCoro::Task<std::optional<DevFeed>> loadDevFeed(QJsonValue stored, std::shared_ptr<SecretStore> secrets)
{
    json::ObjectReader r(stored);
    QString url;
    r.required(urlKey, url);
    if (r.failed() || !secrets)
        co_return std::nullopt;
    const auto token = co_await secrets->readSecret(DevFeed::preferenceKey);
    if (!token || !token->has_value())
        co_return std::nullopt;
    co_return DevFeed{url, QString::fromUtf8(**token)};
}

QCoro::Task<SecretResult<QJsonValue>> saveDevFeed(std::optional<DevFeed> feed, std::shared_ptr<SecretStore> secrets)
{
    if (!secrets)
        co_return SecretStoreError{QStringLiteral("No secret store is available on this computer.")};
    if (!feed) {
        const auto removed = co_await secrets->removeSecret(DevFeed::preferenceKey);
        if (!removed)
            co_return removed.error();
        co_return QJsonValue(QJsonValue::Undefined);
    }
    const auto written = co_await secrets->writeSecret(DevFeed::preferenceKey, feed->token.toUtf8());
    if (!written)
        co_return written.error();
    co_return QJsonValue(QJsonObject{{urlKey, feed->url}});
}

} // namespace ostrel
