/*
 * Decides what a look page may load and where it may go, builds the scripts run in it, and waits
 * for it to settle. One ordered rule list serves two readers: contentRulesText writes it out as
 * JSON, and blocks walks it here, with the last matching rule deciding. Navigations are judged
 * apart from that list, by method, origin and frame. Settling alternates polls with sleeps that a
 * cancel can cut short, and reads each answer through isQuiet.
 */
#include "workspace/LookPageRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include "platform/Scheduler.h"
#include "store/Completion.h"
#include "workspace/PageScripts.h"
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
    // The closing slash ends the port: without it a pattern for 8800 would also match 88001.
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
    // Covers scheme, host and path but stops at ? or #. A word in the path counts wherever it
    // stands, so /a/login is caught, while /page?next=login is not.
    const QString pathStart = QStringLiteral("^[a-z]+://[^/]+/[^?#]*");
    // The order carries the meaning. The first three rules block network loads, the fourth lifts
    // those blocks for the look's own origin, and the path rules come after it so that they hold
    // there too. Moved above the origin rule, they would be undone at home.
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
    // Array order is rule order, so the rules must be appended exactly as contentRules gives them.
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
        // A rule put together by hand may have a filter but no matching compiled expression; it is
        // compiled here so that it still counts.
        const QRegularExpression filter
            = rule.compiled.pattern() == rule.urlFilter
                  ? rule.compiled
                  : QRegularExpression(rule.urlFilter, QRegularExpression::CaseInsensitiveOption);
        // A filter that does not compile matches nothing.
        if (!filter.isValid() || !filter.match(address).hasMatch())
            continue;
        // Each match overwrites the result of the one before. The look's own /login is blocked by
        // the http rule, cleared by the origin rule and blocked again by the login rule. An
        // address that matches no rule stays unblocked.
        blocked = rule.action == Action::block;
    }
    return blocked;
}

// Tells only whether the frame may go there; the content rules are not consulted, so a sign-in
// path at home passes here and is left to blocks.
bool LookPageRules::allowsNavigation(const Navigation& navigation, const QUrl& look)
{
    if (navigation.form || navigation.download)
        return false;
    if (navigation.url.isEmpty() || !navigation.url.isValid())
        return false;
    const QString method = navigation.method.isEmpty() ? QStringLiteral("GET") : navigation.method.toUpper();
    if (method != QLatin1String("GET") && method != QLatin1String("HEAD"))
        return false;
    // At home a GET or HEAD is fine in the main frame and in subframes alike.
    if (sameOrigin(navigation.url, look))
        return true;
    if (navigation.mainFrame)
        return false;
    // Away from the look's origin only a subframe may move, and only to these schemes, which name
    // no other host.
    static const QStringList inner{QStringLiteral("about"), QStringLiteral("blob"), QStringLiteral("data")};
    return inner.contains(navigation.url.scheme());
}

std::optional<QString> LookPageRules::responseFailure(int status, bool mainFrame)
{
    // Other statuses, such as 404, are no failure here, and a subframe's answer never fails the
    // look.
    if (mainFrame && (status == 403 || status >= 500))
        return LookError::answered(status).message;
    return std::nullopt;
}

// ---- scripts ------------------------------------------------------------------------------
// Read from their files (scripts/Look*.js) on each call: a caller that runs one
// again and again keeps its text.

QString LookPageRules::instrumentationScript()
{
    return PageScripts::read(u"LookInstrumentation.js");
}

QString LookPageRules::keptStorageScript(const QMap<QString, QString>& kept)
{
    if (kept.isEmpty())
        return {};
    QJsonObject entries;
    for (auto it = kept.begin(); it != kept.end(); ++it)
        entries.insert(it.key(), it.value());
    const QString json = QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    // The entries go in as a JSON object, so keys and values stay data. The try keeps a page whose
    // storage refuses access from ending the script with an error.
    return QStringLiteral("try { const kept = ") + json
           + QStringLiteral("; for (const key in kept) localStorage.setItem(key, kept[key]); } catch {}");
}

QString LookPageRules::pollScript()
{
    return PageScripts::read(u"LookPoll.js");
}

QString LookPageRules::backdropScript(const QString& base64)
{
    // Only the characters of base64 reach the script.
    QString png;
    for (QChar c : base64) {
        if (c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('/') || c == QLatin1Char('='))
            png.append(c);
    }
    return PageScripts::call(PageScripts::read(u"LookBackdrop.js"), QJsonArray{png});
}

bool LookPageRules::isQuiet(const QVariant& answer)
{
    const QVariantMap map = answer.toMap();
    const QVariant busy = map.value(QStringLiteral("busy"));
    const QVariant still = map.value(QStringLiteral("still"));
    // A missing or non-numeric field leaves its flag false, so an answer that is no map at all
    // counts as not quiet. With busy 0, a still of 600 is quiet and 599 is not.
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
    // The timer and the cancel callback share this, and whichever comes first wakes the coroutine.
    // The other may still hold it after the coroutine has ended, hence the shared ownership.
    auto wake = std::make_shared<Completion>();
    scheduler.after(delay, nullptr, [wake] { wake->complete(); });
    cancel->onCancel([wake] { wake->complete(); });
    co_await *wake;
    // The cancel state decides the answer, not which callback did the waking.
    co_return !cancel->isCancelled();
}

QCoro::Task<bool> LookPageRules::settle(Scheduler& scheduler, Poll poll, std::shared_ptr<LookCancel> cancel)
{
    // Taken before the first wait, so the 700 ms count towards the 9000 and about 8300 are left
    // for polling.
    const auto until = scheduler.now() + deadline;
    if (!co_await sleep(scheduler, firstWait, cancel))
        co_return false;
    while (scheduler.now() < until) {
        const QVariant answer = co_await poll();
        // The look can be cancelled while the poll is awaited, so this is checked before its
        // answer is used.
        if (cancel->isCancelled())
            co_return false;
        if (isQuiet(answer))
            break;
        if (!co_await sleep(scheduler, pollEvery, cancel))
            co_return false;
    }
    // Both a quiet page and a spent deadline end here. True therefore means only that the look was
    // not cancelled, not that the page became quiet.
    co_return co_await sleep(scheduler, lastWait, cancel);
}

} // namespace ostrel
