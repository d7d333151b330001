/*
 * Lets a page message through three gates in order, its sender, its kind and the time since the
 * last one played, and emits a pattern only when all pass. The Workspace address is asked for at
 * each message, so a change of address applies at once. The canvas uses the same sender check for
 * shortcuts, so altering it affects both.
 */
#include "workspace/WorkspaceHaptics.h"

#include <QJsonObject>

#include "platform/Scheduler.h"

namespace ostrel {

namespace {

int portOr(const QUrl& url, const QString& scheme)
{
    if (url.port() >= 0)
        return url.port();
    if (scheme == u"https")
        return 443;
    if (scheme == u"http")
        return 80;
    return 0;
}

} // namespace

WorkspaceHaptics::WorkspaceHaptics(std::function<std::optional<QUrl>()> workspace, Scheduler& clock, QObject* parent)
    : QObject(parent), m_workspace(std::move(workspace)), m_clock(clock)
{
}

bool WorkspaceHaptics::fromWorkspaceMainFrame(const WorkspaceBridgeFrame& frame,
                                              const std::optional<QUrl>& workspace)
{
    if (!frame.isMainFrame || !workspace || workspace->scheme().isEmpty() || workspace->host().isEmpty())
        return false;
    // The frame's origin as it reads it itself ("http://127.0.0.1:8800"); an
    // opaque origin reads "null" and matches nothing.
    const QUrl origin(frame.origin, QUrl::StrictMode);
    if (!origin.isValid() || origin.host().isEmpty())
        return false;
    const QString originScheme = origin.scheme().toLower();
    const QString workspaceScheme = workspace->scheme().toLower();
    return originScheme == workspaceScheme && origin.host().toLower() == workspace->host().toLower()
           && portOr(origin, originScheme) == portOr(*workspace, workspaceScheme);
}

std::optional<WorkspaceHaptics::Pattern> WorkspaceHaptics::patternOf(const QJsonValue& body)
{
    // toObject() on anything but an object gives an empty one, so this lookup is harmless before
    // the check below.
    const QJsonValue kind = body.toObject().value(QStringLiteral("kind"));
    if (!body.isObject() || !kind.isString())
        return std::nullopt;
    const QString name = kind.toString();
    if (name == u"tap" || name == u"error")
        return Pattern::generic;
    if (name == u"selection")
        return Pattern::alignment;
    if (name == u"success" || name == u"warning")
        return Pattern::levelChange;
    return std::nullopt;
}

void WorkspaceHaptics::play(const QJsonValue& body, const WorkspaceBridgeFrame& frame)
{
    if (!fromWorkspaceMainFrame(frame, m_workspace ? m_workspace() : std::nullopt))
        return;
    const std::optional<Pattern> pattern = patternOf(body);
    if (!pattern)
        return;
    const std::chrono::milliseconds now = m_clock.now();
    // A dropped request does not move the next allowed time.
    if (m_last && now - *m_last < minimumGap)
        return;
    // The gap runs from the last request that played: after one at 100 ms, one at 140 is dropped
    // and one at 150 plays.
    m_last = now;
    emit performed(int(*pattern));
}

} // namespace ostrel
