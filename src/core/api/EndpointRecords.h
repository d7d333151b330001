#pragma once
// Values that endpoint functions of OstrelClient give back or take, beyond
// the model's records. Plain values, any thread.

#include <array>
#include <string_view>
#include <utility>

#include <QJsonValue>
#include <QList>
#include <QString>

#include "common/Json.h"
#include "model/Agent.h"
#include "model/AgentRuntime.h"
#include "model/PushStatus.h"

namespace ostrel {

// A new agent and the server's first check of it.
struct NewAgent {
    Agent agent;
    CheckResult check;

    static json::Decoded<NewAgent> fromJson(const QJsonValue& value)
    {
        json::ObjectReader r(value);
        NewAgent out;
        r.required(QStringLiteral("agent"), out.agent);
        r.required(QStringLiteral("check"), out.check);
        return r.finish(std::move(out));
    }
};

// The answer to a test push: one result per device and the push state after it.
struct PushTestReply {
    QList<PushResult> results;
    PushStatus status;

    static json::Decoded<PushTestReply> fromJson(const QJsonValue& value)
    {
        json::ObjectReader r(value);
        PushTestReply out;
        r.required(QStringLiteral("results"), out.results);
        r.required(QStringLiteral("status"), out.status);
        return r.finish(std::move(out));
    }
    bool operator==(const PushTestReply&) const = default;
};

// The appearance a look of the Workspace was drawn in.
enum class LookAppearance { light, dark };

} // namespace ostrel

template <>
struct ostrel::json::EnumTable<ostrel::LookAppearance> {
    static constexpr std::array entries{
        std::pair{LookAppearance::light, std::string_view("light")},
        std::pair{LookAppearance::dark, std::string_view("dark")},
    };
};
