/*
 * Turns an environment, an agent and a kind into the nested map a notification carries, and reads
 * that map back after a click. Writing and reading share the same key constants, so changing one
 * breaks the reading of notifications already posted.
 */
#include "notifications/NotificationTarget.h"

#include "environments/SavedEnvironment.h"

namespace ostrel {

namespace {

const QString rootKey = QStringLiteral("ostrel");
const QString envKey = QStringLiteral("env");
const QString agentKey = QStringLiteral("agent");
const QString kindKey = QStringLiteral("kind");

} // namespace

QVariantMap NotificationTarget::userInfo(const QUuid& environment, const QString& agent, const QString& kind)
{
    return {{rootKey, QVariantMap{{envKey, uuidText(environment)}, {agentKey, agent}, {kindKey, kind}}}};
}

NotificationTarget NotificationTarget::parse(const QVariantMap& userInfo)
{
    const QVariant root = userInfo.value(rootKey);
    if (root.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap inner = root.toMap();
    NotificationTarget target;
    const QVariant env = inner.value(envKey);
    if (env.typeId() == QMetaType::QString)
        target.environmentID = parseUuidText(env.toString());
    const QVariant agent = inner.value(agentKey);
    // userInfo also accepts an empty agent; it reads back as no agent, and the environment is
    // still kept.
    if (agent.typeId() == QMetaType::QString && !agent.toString().isEmpty())
        target.agentID = agent.toString();
    return target;
}

} // namespace ostrel
