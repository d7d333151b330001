/*
 * Builds the two scripts that connect a page to the app and takes in the messages they send. post
 * looks up the handler, parses the body and the frame facts, then either answers with the
 * handler's refusal or calls the handler. Replies leave through the replied signal, matched to
 * their message by token. A generation number ties each reply to the document that asked, so
 * pageReset silences those still open.
 */
#include "workspace/WorkspaceBridge.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include "workspace/PageScripts.h"

namespace ostrel {

namespace {

// Bodies larger than this are refused unread.
constexpr qsizetype maxBodyBytes = 1 << 20;

std::optional<QJsonValue> parseValue(const QString& json)
{
    if (json.size() > maxBodyBytes)
        return std::nullopt;
    QJsonParseError error{};
    // The brackets let bare values such as 5 or "x" parse as a document. The count check then
    // refuses empty text, and text like 1,2 that holds more than one value.
    const QJsonDocument document = QJsonDocument::fromJson(u'[' + json.toUtf8() + u']', &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

} // namespace

std::optional<WorkspaceBridgeFrame> WorkspaceBridgeFrame::fromFacts(const QVariantMap& facts)
{
    const QVariant main = facts.value(QStringLiteral("isMainFrame"));
    const QVariant origin = facts.value(QStringLiteral("origin"));
    const QVariant url = facts.value(QStringLiteral("url"));
    // Types are compared exactly, with no conversion: the string "true" does not pass for a main
    // frame.
    if (main.typeId() != QMetaType::Bool || origin.typeId() != QMetaType::QString
        || url.typeId() != QMetaType::QString)
        return std::nullopt;
    const QUrl address(url.toString());
    if (!address.isValid() || address.isEmpty())
        return std::nullopt;
    return WorkspaceBridgeFrame{main.toBool(), origin.toString(), address};
}

WorkspaceBridge::WorkspaceBridge(QObject* parent)
    : QObject(parent)
{
}

void WorkspaceBridge::addHandler(Handler handler)
{
    m_handlers.push_back(std::move(handler));
}

// The pointer leads into the handler list, so it holds only until another handler is added. Of two
// handlers with one name, the first is found.
const WorkspaceBridge::Handler* WorkspaceBridge::find(const QString& name) const
{
    for (const Handler& handler : m_handlers)
        if (handler.name == name)
            return &handler;
    return nullptr;
}

// Both scripts are read from their files once for each web view, which
// keeps them as its user scripts.
QString WorkspaceBridge::pageScript() const
{
    // Names go in as JSON literals; a refusal is the handler's own function.
    QStringList entries;
    // All three values go in through a single arg call, so a %2 inside a refusal script is left as
    // it is.
    for (const Handler& handler : m_handlers)
        entries.append(QStringLiteral("{ name: %1, reply: %2, refuse: %3 }")
                           .arg(PageScripts::literal(handler.name),
                                handler.withReply ? QStringLiteral("true") : QStringLiteral("false"),
                                handler.withReply ? handler.refusalScript : QStringLiteral("null")));
    QString script = PageScripts::read(u"PageBridge.js") + QStringLiteral("([") + entries.join(QStringLiteral(", ")) + QStringLiteral("]);");
    for (const Handler& handler : m_handlers)
        if (!handler.pageScript.isEmpty())
            script += u'\n' + handler.pageScript;
    return script;
}

QString WorkspaceBridge::isolatedScript() const
{
    // The channel's own client script, from the web channel library's resources.
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString channel;
    if (file.open(QIODevice::ReadOnly))
        channel = QString::fromUtf8(file.readAll());
    // The client script comes first so that its definitions exist when the bridge function is
    // called.
    return channel + u'\n' + PageScripts::call(PageScripts::read(u"IsolatedBridge.js"), QJsonArray{channelName()}) + u';';
}

void WorkspaceBridge::post(const QString& name, const QString& bodyJson, const QVariantMap& facts,
                           const QString& token)
{
    const Handler* handler = find(name);
    // An unknown name has no refusal to answer with, so the message is dropped without a reply.
    if (!handler)
        return;
    const std::optional<QJsonValue> body = parseValue(bodyJson);
    const bool owesReply = handler->withReply && !token.isEmpty();
    const quint64 generation = m_generation;
    QPointer<WorkspaceBridge> self(this);
    // The reply may come long after post has returned. If the message came at generation 4 and a
    // reset has made it 5, or the bridge is gone, nothing is sent.
    Reply reply = [self, token, generation, owesReply](const QJsonValue& value) {
        if (!owesReply || !self || self->m_generation != generation)
            return;
        emit self->replied(token, PageScripts::literal(value));
    };
    const std::optional<WorkspaceBridgeFrame> frame = WorkspaceBridgeFrame::fromFacts(facts);
    if (!body || !frame || !frame->isMainFrame) {
        // A body that could not be parsed reaches the refusal as null.
        reply(handler->refusal(body.value_or(QJsonValue())));
        return;
    }
    WorkspaceBridgeMessage message{name, *body, *frame, m_pageUrl ? m_pageUrl() : QUrl()};
    // A reply may be given once only.
    auto once = std::make_shared<bool>(false);
    handler->handle(message, [reply = std::move(reply), once](const QJsonValue& value) {
        if (std::exchange(*once, true))
            return;
        reply(value);
    });
}

} // namespace ostrel
