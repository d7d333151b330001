/*
 * Turns messages from a page into calls on the location service, and the service's callbacks into
 * JSON replies. handle() parses the body, gathers the frame's facts, compares them with the
 * address the canvas shows at that moment and then acts on the operation. A start may be answered
 * with "acquiring", after which a wait with the same document and id collects the position or the
 * failure. Requests are keyed by this bridge's own address, which lets dropAll(this) end them
 * together when the page or the service changes.
 */
#include "workspace/WorkspaceLocationBridge.h"

#include <cmath>

#include "workspace/GeolocationShim.h"

namespace ostrel {

namespace {

QJsonValue numberOrNull(bool known, double value)
{
    return known ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

QJsonObject stateReply(const QString& state)
{
    return QJsonObject{{QStringLiteral("state"), state}};
}

} // namespace

// ---- origins --------------------------------------------------------------------------

std::optional<int> WorkspaceLocationBridge::effectivePort(const QUrl& url)
{
    const int port = url.port();
    if (port > 0)
        return port;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http")
        return 80;
    if (scheme == u"https")
        return 443;
    return std::nullopt;
}

// The text "null" parses as a relative path without a host, so it yields the empty origin, which
// matches no address. A missing port is turned from -1 into 0, the mark for the scheme's default.
WorkspaceLocationBridge::WebOrigin WorkspaceLocationBridge::WebOrigin::fromText(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return {url.scheme(), url.host(), std::max(url.port(), 0)};
}

WorkspaceLocationBridge::WebOrigin WorkspaceLocationBridge::WebOrigin::ofAddress(const std::optional<QUrl>& url)
{
    if (!url)
        return {};
    return {url->scheme().toLower(), url->host(), std::max(url->port(), 0)};
}

// Ports are compared after defaults are filled in: http with port 0 matches an address ending in
// :80 but not :8800. Two portless addresses of another scheme compare equal here, as neither has a
// known port; isWorkspace() narrows the scheme to http and https.
bool WorkspaceLocationBridge::WebOrigin::matches(const std::optional<QUrl>& address) const
{
    if (host.isEmpty() || !address || address->scheme().isEmpty() || address->host().isEmpty())
        return false;
    if (scheme.toLower() != address->scheme().toLower() || host.toLower() != address->host().toLower())
        return false;
    std::optional<int> own;
    if (port != 0) {
        own = port;
    } else {
        // An address holding nothing but the scheme makes effectivePort() return that scheme's
        // default, which keeps the defaults in one place.
        QUrl defaults;
        defaults.setScheme(scheme.toLower());
        own = effectivePort(defaults);
    }
    return own == effectivePort(*address);
}

// A main frame is its own page, so the origin it read for itself is used. For a subframe the
// page's origin is derived from the page's address.
WorkspaceLocationBridge::WebOrigin WorkspaceLocationBridge::Frame::pageOrigin() const
{
    return isMainFrame ? origin : WebOrigin::ofAddress(pageUrl);
}

// The frame's address is checked as well as its origin because the two can differ: an about:blank
// frame can inherit its parent's origin, yet its address is neither http nor https, so it is
// refused. Without a workspace address nothing passes.
bool WorkspaceLocationBridge::Frame::isWorkspace(const WebOrigin& page, const WebOrigin& frame,
                                                 const std::optional<QUrl>& frameUrl,
                                                 const std::optional<QUrl>& workspace)
{
    if (!page.matches(workspace) || !frame.matches(workspace))
        return false;
    if (!frameUrl || !workspace)
        return false;
    const QString scheme = frameUrl->scheme().toLower();
    if ((scheme != u"http" && scheme != u"https") || frameUrl->host().isEmpty())
        return false;
    if (workspace->scheme().isEmpty() || workspace->host().isEmpty())
        return false;
    if (scheme != workspace->scheme().toLower() || frameUrl->host().toLower() != workspace->host().toLower())
        return false;
    return effectivePort(*frameUrl) == effectivePort(*workspace);
}

// ---- messages and answers ---------------------------------------------------------------

std::optional<WorkspaceLocationBridge::Message> WorkspaceLocationBridge::Message::parse(const QJsonValue& body)
{
    // Only the operation and a non-empty document are required. Other fields that are missing or
    // of the wrong type fall back to their defaults instead of rejecting the message.
    if (!body.isObject())
        return std::nullopt;
    const QJsonObject object = body.toObject();
    const QJsonValue op = object.value(QStringLiteral("op"));
    const QJsonValue document = object.value(QStringLiteral("document"));
    if (!op.isString() || !document.isString() || document.toString().isEmpty())
        return std::nullopt;
    Message message;
    message.op = op.toString();
    message.document = document.toString();
    const QJsonValue id = object.value(QStringLiteral("id"));
    if (id.isDouble()) {
        // Cut towards zero; out of range saturates.
        const double whole = std::trunc(id.toDouble());
        // Casting a double outside the range of qint64 is undefined, so the bounds come first. The
        // upper literal rounds to 2^63, one more than the largest qint64, which is why equality
        // must saturate too. In range, 7.9 gives 7 and -7.9 gives -7.
        if (whole >= 9223372036854775807.0)
            message.id = std::numeric_limits<qint64>::max();
        else if (whole <= -9223372036854775808.0)
            message.id = std::numeric_limits<qint64>::min();
        else
            message.id = qint64(whole);
    }
    const QJsonValue high = object.value(QStringLiteral("highAccuracy"));
    // Only a JSON true asks for high accuracy; 1 or "true" does not.
    message.highAccuracy = high.isBool() && high.toBool();
    const QJsonValue age = object.value(QStringLiteral("maximumAge"));
    message.maximumAge = age.isDouble() ? age.toDouble() : 0;
    return message;
}

double WorkspaceLocationBridge::maximumAgeSeconds(double milliseconds)
{
    const double seconds = milliseconds / 1000;
    // 1500 gives 1.5. Negative values and NaN both fail the comparison and become 0, with which
    // the service never answers from its cached position.
    return seconds >= 0 ? seconds : 0;
}

QJsonObject WorkspaceLocationBridge::answerBody(const LocationFix& fix)
{
    // Optional readings are sent as null, not as made-up numbers. Altitude and its accuracy stand
    // or fall together. A heading needs movement: course 90 at speed 0 gives a null heading and a
    // speed of 0.
    return QJsonObject{
        {QStringLiteral("latitude"), fix.latitude},
        {QStringLiteral("longitude"), fix.longitude},
        {QStringLiteral("accuracy"), fix.horizontalAccuracy},
        {QStringLiteral("altitude"), numberOrNull(fix.verticalAccuracy > 0, fix.altitude)},
        {QStringLiteral("altitudeAccuracy"), numberOrNull(fix.verticalAccuracy > 0, fix.verticalAccuracy)},
        {QStringLiteral("heading"), numberOrNull(fix.course >= 0 && fix.speed > 0, fix.course)},
        {QStringLiteral("speed"), numberOrNull(fix.speed >= 0, fix.speed)},
        // std::round takes halves away from zero.
        {QStringLiteral("timestamp"), std::round(fix.timestamp)},
    };
}

QJsonObject WorkspaceLocationBridge::answerBody(WorkspaceLocation::Failure failure)
{
    return QJsonObject{{QStringLiteral("code"), int(failure)}};
}

QJsonValue WorkspaceLocationBridge::refusal(const QJsonValue& body)
{
    const std::optional<Message> message = Message::parse(body);
    if (!message)
        return QJsonValue();
    if (message->op == u"start")
        return stateReply(QStringLiteral("denied"));
    if (message->op == u"wait")
        return stateReply(QStringLiteral("cancelled"));
    return QJsonValue();
}

QString WorkspaceLocationBridge::refusalScript()
{
    // Must stay in step with refusal() and the checks in parse(). The first line also has to turn
    // away null and arrays, since typeof calls both of them objects.
    return QStringLiteral(
        "function (body) {"
        " if (!body || typeof body !== 'object' || Array.isArray(body)) return null;"
        " if (typeof body.op !== 'string' || typeof body.document !== 'string' || body.document === '') return null;"
        " if (body.op === 'start') return { state: 'denied' };"
        " if (body.op === 'wait') return { state: 'cancelled' };"
        " return null; }");
}

// ---- the handler ------------------------------------------------------------------------

WorkspaceLocationBridge::WorkspaceLocationBridge(std::function<std::optional<QUrl>()> workspace, QObject* parent)
    : QObject(parent)
    , m_workspace(std::move(workspace))
{
}

// The requests must go before this object does, because its address is their owner key and a later
// bridge could be given the same address. Callbacks still pending reply "cancelled" during this
// call.
WorkspaceLocationBridge::~WorkspaceLocationBridge()
{
    if (m_location)
        m_location->dropAll(this);
}

void WorkspaceLocationBridge::setLocation(WorkspaceLocation* location)
{
    if (m_location == location)
        return;
    // The old service is emptied while the pointer still leads to it; its requests would otherwise
    // stay there out of this bridge's reach. Setting the same service again returns earlier and
    // leaves them alone.
    if (m_location)
        m_location->dropAll(this);
    m_location = location;
}

void WorkspaceLocationBridge::pageReset()
{
    if (m_location)
        m_location->dropAll(this);
}

WorkspaceBridge::Handler WorkspaceLocationBridge::handler()
{
    WorkspaceBridge::Handler handler;
    handler.name = handlerName();
    handler.withReply = true;
    handler.refusalScript = refusalScript();
    handler.refusal = &WorkspaceLocationBridge::refusal;
    handler.pageScript = geolocationShim();
    // The handler can outlive this bridge, so it holds a guarded pointer. Once the bridge is gone
    // it answers through the static refusal(), and the page still gets a reply.
    QPointer<WorkspaceLocationBridge> self(this);
    handler.handle = [self](const WorkspaceBridgeMessage& message, const WorkspaceBridge::Reply& reply) {
        if (!self) {
            reply(refusal(message.body));
            return;
        }
        self->handle(message, reply);
    };
    return handler;
}

void WorkspaceLocationBridge::handle(const WorkspaceBridgeMessage& message, const WorkspaceBridge::Reply& reply)
{
    const std::optional<Message> parsed = Message::parse(message.body);
    if (!parsed) {
        reply(QJsonValue());
        return;
    }
    // Asked for on each message, because the canvas may have moved to another address since the
    // last one.
    const std::optional<QUrl> workspace = m_workspace ? m_workspace() : std::nullopt;
    Frame frame;
    frame.isMainFrame = message.frame.isMainFrame;
    // An empty address becomes none, which isWorkspace() refuses for the frame's own address.
    frame.url = message.frame.url.isEmpty() ? std::nullopt : std::optional<QUrl>(message.frame.url);
    frame.origin = WebOrigin::fromText(message.frame.origin);
    frame.pageUrl = message.pageUrl.isEmpty() ? std::nullopt : std::optional<QUrl>(message.pageUrl);
    const bool passes = Frame::isWorkspace(frame.pageOrigin(), frame.origin, frame.url, workspace);

    const WorkspaceLocation::Request key{this, parsed->document, parsed->id};
    if (parsed->op == u"start") {
        if (!passes) {
            reply(stateReply(QStringLiteral("denied")));
            return;
        }
        if (!m_location) {
            reply(stateReply(QStringLiteral("cancelled")));
            return;
        }
        // The callback copies `reply` and does not touch this bridge, since it may run long after
        // handle() returns, when the user has decided about permission.
        m_location->start(key, parsed->highAccuracy, maximumAgeSeconds(parsed->maximumAge), m_location->now(),
                          [reply](WorkspaceLocation::Start outcome, std::optional<LocationFix> fix) {
                              switch (outcome) {
                              case WorkspaceLocation::Start::position: {
                                  QJsonObject body = stateReply(QStringLiteral("position"));
                                  body.insert(QStringLiteral("position"), answerBody(fix.value_or(LocationFix())));
                                  reply(body);
                                  return;
                              }
                              case WorkspaceLocation::Start::denied:
                                  reply(stateReply(QStringLiteral("denied")));
                                  return;
                              case WorkspaceLocation::Start::acquiring:
                                  reply(stateReply(QStringLiteral("acquiring")));
                                  return;
                              case WorkspaceLocation::Start::cancelled:
                                  reply(stateReply(QStringLiteral("cancelled")));
                                  return;
                              }
                          });
        return;
    }
    if (parsed->op == u"wait") {
        if (!passes || !m_location) {
            reply(stateReply(QStringLiteral("cancelled")));
            return;
        }
        // A collected answer carries no "state" field: the page gets either the position's fields
        // or a "code". Only a wait that ended without an answer has a state, "cancelled".
        m_location->wait(key, [reply](std::optional<WorkspaceLocation::Answer> answer) {
            if (!answer)
                reply(stateReply(QStringLiteral("cancelled")));
            else if (answer->position)
                reply(answerBody(*answer->position));
            else
                reply(answerBody(answer->failure));
        });
        return;
    }
    // Cancel and drop do not depend on the frame check; their keys carry this bridge as owner, so
    // they reach only its own requests. A pending wait is answered "cancelled" inside the call,
    // before the null reply to this message. Unknown operations also end at that null.
    if (parsed->op == u"cancel") {
        if (m_location)
            m_location->cancel(key);
    } else if (parsed->op == u"drop") {
        if (m_location)
            m_location->drop(this, parsed->document);
    }
    reply(QJsonValue());
}

} // namespace ostrel
