#pragma once
// Fakes of the app-wide neighbours that the store's agent, server-data and
// look operations use: the broker link, the renderer of look backdrops and
// the shortcut settings; and a reader of the fake server's request log.

#include <functional>
#include <optional>

#include <QImage>
#include <QJsonDocument>
#include <QList>
#include <QMap>
#include <QStringList>

#include "store/OstrelStore.h"
#include "store/StoreServices.h"
#include "support/Await.h"
#include "support/FakeEnvironmentServices.h"
#include "support/FakeServer.h"

namespace ostrel::test {

using FakeBroker = FakeBrokerLink;

// A store operation run from a test, reduced to its failure (none on success).
using Call = std::function<QCoro::Task<std::optional<OstrelError>>(OstrelStore&)>;

template <class T>
QCoro::Task<std::optional<OstrelError>> failureOf(ApiTask<T> task)
{
    auto result = co_await std::move(task);
    if (result)
        co_return std::nullopt;
    co_return result.error();
}

inline std::optional<OstrelError> run(const Call& call, OstrelStore& store)
{
    auto outcome = awaitTask(call(store));
    if (!outcome)
        qFatal("the operation did not finish");
    return *outcome;
}


// Keeps what it was asked to draw and answers with a small picture.
class FakeLookRenderer final : public LookRenderer {
public:
    QCoro::Task<std::optional<QImage>> renderBackdrop(LookBackdrop backdrop) override
    {
        drawn.append(backdrop);
        co_return QImage(backdrop.size, QImage::Format_ARGB32);
    }

    QList<LookBackdrop> drawn;
};

// Refuses overrides that name `refusedId`; otherwise normalises every text
// to lower case and keeps what it was asked to save.
class FakeShortcutSettings final : public ShortcutSettings {
public:
    Result<ShortcutOverrides, QString> validateOverrides(const ShortcutOverrides& overrides) const override
    {
        if (overrides.contains(refusedId))
            return QStringLiteral("“%1” is not a command.").arg(refusedId);
        ShortcutOverrides out;
        for (auto it = overrides.begin(); it != overrides.end(); ++it)
            out.insert(it.key(), it.value() ? std::optional<QString>(it.value()->toLower()) : std::nullopt);
        return out;
    }
    std::optional<QString> setShortcuts(const QString&, ShortcutOverrides overrides) override
    {
        saved.append(overrides);
        return saveFailure;
    }

    QString refusedId = QStringLiteral("nope");
    std::optional<QString> saveFailure;
    QList<ShortcutOverrides> saved;
};

// "METHOD target body" of each request the server got, the event stream
// left out; a JSON body is written compactly.
inline QStringList requestLines(const FakeServer& server)
{
    QStringList lines;
    for (const RecordedRequest& r : server.requests()) {
        if (r.path() == "/api/events")
            continue;
        QString line = QString::fromUtf8(r.method + ' ' + r.target);
        if (!r.body.isEmpty()) {
            const QJsonDocument doc = QJsonDocument::fromJson(r.body);
            line += u' ' + QString::fromUtf8(doc.isNull() ? r.body : doc.toJson(QJsonDocument::Compact));
        }
        lines.append(line);
    }
    return lines;
}

} // namespace ostrel::test
