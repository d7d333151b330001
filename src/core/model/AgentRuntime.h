#pragma once
// The agent editor's server replies: the models an agent can use together
// with the server's check of its connection, the version of the command-line
// tool behind an agent, and the result of updating that tool. Read only.

#include <optional>

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "common/Json.h"

namespace ostrel {

// One model an agent can use; identified by `id`.
struct ModelOption {
    Q_GADGET
    QML_VALUE_TYPE(modelOption)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(std::optional<QString> description MEMBER description)
    Q_PROPERTY(std::optional<QList<QString>> efforts MEMBER efforts)

public:
    QString id;    // what AgentConfig::model holds
    QString label; // what AgentConfig::modelLabel holds
    std::optional<QString> description;
    std::optional<QList<QString>> efforts; // raw reasoning efforts offered

    static json::Decoded<ModelOption> fromJson(const QJsonValue& value);
    bool operator==(const ModelOption&) const = default;
};

// The server's check of an agent's connection and the models it offers.
// One model that fails to decode fails the whole result.
struct CheckResult {
    Q_GADGET
    QML_VALUE_TYPE(checkResult)
    Q_PROPERTY(bool ok MEMBER ok)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(QList<ModelOption> models MEMBER models)

public:
    bool ok = false;
    QString detail; // the server's sentence about the check
    QList<ModelOption> models;

    static json::Decoded<CheckResult> fromJson(const QJsonValue& value);
};

// The version of the command-line tool behind an agent.
struct RuntimeVersion {
    Q_GADGET
    QML_VALUE_TYPE(runtimeVersion)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString program MEMBER program)
    Q_PROPERTY(std::optional<QString> installed MEMBER installed)
    Q_PROPERTY(std::optional<QString> latest MEMBER latest)
    Q_PROPERTY(bool available MEMBER available)
    Q_PROPERTY(std::optional<QString> updateCommand MEMBER updateCommand)
    Q_PROPERTY(QString checkedAt MEMBER checkedAt)
    Q_PROPERTY(std::optional<QString> detail MEMBER detail)

public:
    QString name;
    QString program;
    std::optional<QString> installed;
    std::optional<QString> latest;
    bool available = false; // an update is available
    std::optional<QString> updateCommand;
    QString checkedAt; // ISO-8601
    std::optional<QString> detail;

    static json::Decoded<RuntimeVersion> fromJson(const QJsonValue& value);
    bool operator==(const RuntimeVersion&) const = default;
};

// The result of updating an agent's runtime.
struct RuntimeUpdate {
    Q_GADGET
    QML_VALUE_TYPE(runtimeUpdate)
    Q_PROPERTY(bool ok MEMBER ok)
    Q_PROPERTY(QString output MEMBER output)
    Q_PROPERTY(std::optional<ostrel::RuntimeVersion> runtime MEMBER runtime)

public:
    bool ok = false;
    QString output; // what the update printed
    std::optional<RuntimeVersion> runtime; // the version after the update

    static json::Decoded<RuntimeUpdate> fromJson(const QJsonValue& value);
};

} // namespace ostrel
