#include "workspace/WorkspaceBridge.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace ostrel {

namespace {

// Bodies larger than this are refused unread.
constexpr qsizetype maxBodyBytes = 1 << 20;

QString quoted(const QString& text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

std::optional<QJsonValue> parseValue(const QString& json)
{
    if (json.size() > maxBodyBytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(u'[' + json.toUtf8() + u']', &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

QString valueText(const QJsonValue& value)
{
    const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// The page's half: one object per handler, and the events that carry bodies
// to the isolated script and replies back. The frame test runs before any
// script of the page can.
constexpr auto pageScriptSource = R"JS((function () {
  'use strict';
  const handlers = %1;
  const isMainFrame = window.top === window;
  const nonce = Math.random().toString(36).slice(2);
  const pending = new Map();
  let next = 0;
  document.addEventListener('ostrelbridge-reply', function (event) {
    let reply;
    try { reply = JSON.parse(event.detail); } catch (e) { return; }
    const settle = pending.get(reply.token);
    if (!settle) return;
    pending.delete(reply.token);
    let value = null;
    try { value = JSON.parse(reply.value); } catch (e) { value = null; }
    settle(value);
  });
  const send = function (name, json, token) {
    document.dispatchEvent(new CustomEvent('ostrelbridge-post',
      { detail: JSON.stringify({ name: name, body: json, token: token }) }));
  };
  const made = {};
  handlers.forEach(function (handler) {
    made[handler.name] = Object.freeze({
      postMessage: function (body) {
        let json;
        try { json = JSON.stringify(body === undefined ? null : body); } catch (e) { json = undefined; }
        if (json === undefined) {
          if (handler.reply) return Promise.reject(new TypeError('The message cannot be sent.'));
          throw new TypeError('The message cannot be sent.');
        }
        if (!isMainFrame) {
          if (!handler.reply) return undefined;
          let answer = null;
          try { answer = handler.refuse(JSON.parse(json)); } catch (e) { answer = null; }
          return Promise.resolve(answer === undefined ? null : answer);
        }
        if (!handler.reply) { send(handler.name, json, ''); return undefined; }
        const token = nonce + ':' + (++next);
        return new Promise(function (resolve) { pending.set(token, resolve); send(handler.name, json, token); });
      }
    });
  });
  const webkit = window.webkit || {};
  webkit.messageHandlers = Object.freeze(made);
  window.webkit = webkit;
})();
)JS";

// The isolated half: the only holder of the channel. It reads its frame's
// facts itself for every message.
constexpr auto isolatedScriptSource = R"JS(
(function () {
  'use strict';
  if (window.top !== window || typeof qt === 'undefined' || !qt.webChannelTransport) return;
  let bridge = null;
  const waiting = [];
  const forward = function (message) {
    const facts = { isMainFrame: window.top === window, origin: location.origin, url: location.href };
    bridge.post(message.name, message.body, facts, message.token);
  };
  new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects[%1];
    bridge.replied.connect(function (token, value) {
      document.dispatchEvent(new CustomEvent('ostrelbridge-reply',
        { detail: JSON.stringify({ token: token, value: value }) }));
    });
    waiting.splice(0).forEach(forward);
  });
  document.addEventListener('ostrelbridge-post', function (event) {
    let message;
    try { message = JSON.parse(event.detail); } catch (e) { return; }
    if (!message || typeof message.name !== 'string' || typeof message.body !== 'string'
        || typeof message.token !== 'string') return;
    if (bridge) forward(message); else waiting.push(message);
  });
})();
)JS";

} // namespace

std::optional<WorkspaceBridgeFrame> WorkspaceBridgeFrame::fromFacts(const QVariantMap& facts)
{
    const QVariant main = facts.value(QStringLiteral("isMainFrame"));
    const QVariant origin = facts.value(QStringLiteral("origin"));
    const QVariant url = facts.value(QStringLiteral("url"));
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

const WorkspaceBridge::Handler* WorkspaceBridge::find(const QString& name) const
{
    for (const Handler& handler : m_handlers)
        if (handler.name == name)
            return &handler;
    return nullptr;
}

QString WorkspaceBridge::pageScript() const
{
    QStringList entries;
    for (const Handler& handler : m_handlers)
        entries.append(QStringLiteral("{ name: %1, reply: %2, refuse: %3 }")
                           .arg(quoted(handler.name), handler.withReply ? QStringLiteral("true") : QStringLiteral("false"),
                                handler.withReply ? handler.refusalScript : QStringLiteral("null")));
    QString script = QString::fromUtf8(pageScriptSource).arg(u'[' + entries.join(QStringLiteral(", ")) + u']');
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
    return channel + QString::fromUtf8(isolatedScriptSource).arg(quoted(channelName()));
}

void WorkspaceBridge::post(const QString& name, const QString& bodyJson, const QVariantMap& facts,
                           const QString& token)
{
    const Handler* handler = find(name);
    if (!handler)
        return;
    const std::optional<QJsonValue> body = parseValue(bodyJson);
    const bool owesReply = handler->withReply && !token.isEmpty();
    const quint64 generation = m_generation;
    QPointer<WorkspaceBridge> self(this);
    Reply reply = [self, token, generation, owesReply](const QJsonValue& value) {
        if (!owesReply || !self || self->m_generation != generation)
            return;
        emit self->replied(token, valueText(value));
    };
    const std::optional<WorkspaceBridgeFrame> frame = WorkspaceBridgeFrame::fromFacts(facts);
    if (!body || !frame || !frame->isMainFrame) {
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
