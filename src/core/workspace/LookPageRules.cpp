#include "workspace/LookPageRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include "platform/Scheduler.h"
#include "store/Completion.h"
#include "workspace/WorkspaceLooks.h"

namespace ostrel {

namespace {

// The origin of the look as a pattern: "^http://127\.0\.0\.1:8800/".
QString originPattern(const QUrl& look)
{
    const QString scheme = look.scheme().isEmpty() ? QStringLiteral("http") : look.scheme();
    const int port = look.port() < 0 ? 80 : look.port();
    QString origin = scheme + QStringLiteral("://") + look.host(QUrl::FullyEncoded) + QLatin1Char(':')
                     + QString::number(port);
    origin.replace(QLatin1Char('.'), QStringLiteral("\\."));
    return QLatin1Char('^') + origin + QLatin1Char('/');
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host(QUrl::FullyEncoded) == b.host(QUrl::FullyEncoded)
           && a.port() == b.port();
}

} // namespace

QList<LookPageRules::Rule> LookPageRules::contentRules(const QUrl& look)
{
    const QString pathStart = QStringLiteral("^[a-z]+://[^/]+/[^?#]*");
    QList<Rule> rules{
        {QStringLiteral("^https?://"), Action::block, {}},
        {QStringLiteral("^wss?://"), Action::block, {}},
        {QStringLiteral("^ftp://"), Action::block, {}},
        {originPattern(look), Action::ignorePreviousRules, {}},
        {pathStart + QStringLiteral("auth"), Action::block, {}},
        {pathStart + QStringLiteral("callback"), Action::block, {}},
        {pathStart + QStringLiteral("login"), Action::block, {}},
        {pathStart + QStringLiteral("sign-?in"), Action::block, {}},
    };
    for (Rule& rule : rules)
        rule.compiled = QRegularExpression(rule.urlFilter, QRegularExpression::CaseInsensitiveOption);
    return rules;
}

QString LookPageRules::contentRulesText(const QUrl& look)
{
    QJsonArray rules;
    for (const Rule& rule : contentRules(look)) {
        QJsonObject trigger{{QStringLiteral("url-filter"), rule.urlFilter}};
        QJsonObject action{{QStringLiteral("type"), rule.action == Action::block
                                                        ? QStringLiteral("block")
                                                        : QStringLiteral("ignore-previous-rules")}};
        rules.append(QJsonObject{{QStringLiteral("trigger"), trigger}, {QStringLiteral("action"), action}});
    }
    return QString::fromUtf8(QJsonDocument(rules).toJson(QJsonDocument::Compact));
}

bool LookPageRules::blocks(const QList<Rule>& rules, const QUrl& url)
{
    const QString address = url.toString(QUrl::FullyEncoded);
    bool blocked = false;
    for (const Rule& rule : rules) {
        const QRegularExpression filter
            = rule.compiled.pattern() == rule.urlFilter
                  ? rule.compiled
                  : QRegularExpression(rule.urlFilter, QRegularExpression::CaseInsensitiveOption);
        // A filter that does not compile matches nothing.
        if (!filter.isValid() || !filter.match(address).hasMatch())
            continue;
        blocked = rule.action == Action::block;
    }
    return blocked;
}

bool LookPageRules::allowsNavigation(const Navigation& navigation, const QUrl& look)
{
    if (navigation.form || navigation.download)
        return false;
    if (navigation.url.isEmpty() || !navigation.url.isValid())
        return false;
    const QString method = navigation.method.isEmpty() ? QStringLiteral("GET") : navigation.method.toUpper();
    if (method != QLatin1String("GET") && method != QLatin1String("HEAD"))
        return false;
    if (sameOrigin(navigation.url, look))
        return true;
    if (navigation.mainFrame)
        return false;
    static const QStringList inner{QStringLiteral("about"), QStringLiteral("blob"), QStringLiteral("data")};
    return inner.contains(navigation.url.scheme());
}

std::optional<QString> LookPageRules::responseFailure(int status, bool mainFrame)
{
    if (mainFrame && (status == 403 || status >= 500))
        return LookError::answered(status).message;
    return std::nullopt;
}

// ---- scripts ------------------------------------------------------------------------------

QString LookPageRules::instrumentationScript()
{
    return QStringLiteral(R"JS((function () {
  if (window.__ostrelLook) return;
  const state = { pending: 0, changed: Date.now() };
  Object.defineProperty(window, "__ostrelLook", { value: state, writable: false, configurable: false });
  const safe = function (method) {
    const m = String(method || "GET").toUpperCase();
    return m === "GET" || m === "HEAD" || m === "OPTIONS";
  };
  const settled = function () { state.pending -= 1; state.changed = Date.now(); };
  const realFetch = window.fetch;
  if (realFetch) {
    window.fetch = function (input, init) {
      let method = init && init.method;
      if (!method && input && typeof input === "object" && input.method) method = input.method;
      if (!safe(method)) {
        return Promise.resolve(new Response(JSON.stringify({ ok: true, stubbed: true }),
          { status: 200, headers: { "Content-Type": "application/json" } }));
      }
      state.pending += 1;
      return realFetch.apply(this, arguments).then(
        function (value) { settled(); return value; },
        function (error) { settled(); throw error; });
    };
  }
  const XHR = window.XMLHttpRequest;
  if (XHR) {
    const open = XHR.prototype.open;
    const send = XHR.prototype.send;
    XHR.prototype.open = function (method) {
      this.__ostrelHeld = !safe(method);
      return open.apply(this, arguments);
    };
    XHR.prototype.send = function () {
      if (this.__ostrelHeld) { this.abort(); return; }
      state.pending += 1;
      this.addEventListener("loadend", settled, { once: true });
      return send.apply(this, arguments);
    };
  }
  try { navigator.sendBeacon = function () { return true; }; } catch (e) {}
  window.open = function () { return null; };
  window.print = function () {};
  ["RTCPeerConnection", "webkitRTCPeerConnection", "WebTransport"].forEach(function (name) {
    try { Object.defineProperty(window, name, { value: undefined, configurable: true, writable: true }); } catch (e) {}
  });
  window.WebSocket = function () {
    throw new DOMException("Not while the Workspace is only drawn.", "SecurityError");
  };
  const observe = function () {
    new MutationObserver(function () { state.changed = Date.now(); })
      .observe(document, { childList: true, subtree: true, characterData: true });
  };
  observe();
})();)JS");
}

QString LookPageRules::keptStorageScript(const QMap<QString, QString>& kept)
{
    if (kept.isEmpty())
        return {};
    QJsonObject entries;
    for (auto it = kept.begin(); it != kept.end(); ++it)
        entries.insert(it.key(), it.value());
    const QString json = QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    return QStringLiteral("try { const kept = ") + json
           + QStringLiteral("; for (const key in kept) localStorage.setItem(key, kept[key]); } catch {}");
}

QString LookPageRules::pollScript()
{
    return QStringLiteral(R"JS((function () {
  let busy = 0, changed = 0;
  const visit = function (win) {
    try {
      const doc = win.document;
      if (doc.readyState !== "complete" || (doc.fonts && doc.fonts.status === "loading")) busy += 1;
      const look = win.__ostrelLook;
      if (look) {
        busy += Math.max(0, look.pending);
        if (look.changed > changed) changed = look.changed;
      }
      for (const image of doc.images) {
        if (!image.complete && image.loading !== "lazy") busy += 1;
      }
    } catch (e) {}
    for (let i = 0; i < win.frames.length; ++i) visit(win.frames[i]);
  };
  visit(window);
  return { busy: busy, still: Date.now() - changed };
})())JS");
}

QString LookPageRules::backdropScript(const QString& base64)
{
    // Only the characters of base64 reach the script.
    QString png;
    for (QChar c : base64) {
        if (c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('/') || c == QLatin1Char('='))
            png.append(c);
    }
    return QStringLiteral(R"JS((function (png) {
  window.__ostrelBackdrop = "painting";
  const clear = function (element) {
    if (!element) return true;
    const style = getComputedStyle(element);
    return style.backgroundImage === "none"
      && /^(transparent|rgba\(.*,\s*0\))$/.test(style.backgroundColor);
  };
  if (!clear(document.documentElement) || !clear(document.body)) { window.__ostrelBackdrop = false; return; }
  const image = new Image();
  image.src = "data:image/png;base64," + png;
  image.decode().then(function () {
    document.documentElement.style.setProperty("background",
      "url(" + image.src + ") 0 0 / 100vw 100vh no-repeat fixed", "important");
    window.__ostrelBackdrop = true;
  }, function () { window.__ostrelBackdrop = false; });
})("%1"))JS")
        .arg(png);
}

bool LookPageRules::isQuiet(const QVariant& answer)
{
    const QVariantMap map = answer.toMap();
    const QVariant busy = map.value(QStringLiteral("busy"));
    const QVariant still = map.value(QStringLiteral("still"));
    bool busyOk = false;
    bool stillOk = false;
    const double busyValue = busy.toDouble(&busyOk);
    const double stillValue = still.toDouble(&stillOk);
    return busyOk && stillOk && busyValue == 0 && stillValue >= stillFor;
}

// ---- settling -----------------------------------------------------------------------------

QCoro::Task<bool> LookPageRules::sleep(Scheduler& scheduler, std::chrono::milliseconds delay,
                                       std::shared_ptr<LookCancel> cancel)
{
    auto wake = std::make_shared<Completion>();
    scheduler.after(delay, nullptr, [wake] { wake->complete(); });
    cancel->onCancel([wake] { wake->complete(); });
    co_await *wake;
    co_return !cancel->isCancelled();
}

QCoro::Task<bool> LookPageRules::settle(Scheduler& scheduler, Poll poll, std::shared_ptr<LookCancel> cancel)
{
    const auto until = scheduler.now() + deadline;
    if (!co_await sleep(scheduler, firstWait, cancel))
        co_return false;
    while (scheduler.now() < until) {
        const QVariant answer = co_await poll();
        if (cancel->isCancelled())
            co_return false;
        if (isQuiet(answer))
            break;
        if (!co_await sleep(scheduler, pollEvery, cancel))
            co_return false;
    }
    co_return co_await sleep(scheduler, lastWait, cancel);
}

} // namespace ostrel
