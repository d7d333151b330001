#pragma once
// LookPageRules: what keeps a look page to itself, and how it is watched
// until it settles. Every load the page makes is checked against the look's
// content rules (no other host, no socket or file-transfer address, no
// sign-in or callback path even at home); its navigations must stay at home
// and only read; a main-frame answer of 403 or 5xx fails the look. The page's
// scripts stub its writes, count its requests and note its last change; the
// settling waits until it is quiet or its time is up.
//
// Stateless but for `settle`, which runs on the main thread.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <qcoro/qcorotask.h>

namespace ostrel {

class LookCancel;
class Scheduler;

class LookPageRules {
public:
    LookPageRules() = delete;

    enum class Action { block, ignorePreviousRules };
    struct Rule {
        QString urlFilter;
        Action action = Action::block;
        // The filter, compiled once: letter case does not count.
        QRegularExpression compiled;
    };

    // The rules of a look at `look`, in the order they apply.
    static QList<Rule> contentRules(const QUrl& look);
    // The same as JSON: [{"trigger": {"url-filter": …}, "action": {"type": …}}, …].
    static QString contentRulesText(const QUrl& look);
    // Whether the rules block a load of `url`: each rule whose filter matches
    // (ignoring case) blocks it, or undoes the blocks before it.
    static bool blocks(const QList<Rule>& rules, const QUrl& url);

    // A navigation of the look page (main frame or not).
    struct Navigation {
        QUrl url;
        QString method;        // empty counts as GET
        bool form = false;     // a form submission or resubmission
        bool download = false; // the engine takes it for a download
        bool mainFrame = true;
    };
    static bool allowsNavigation(const Navigation& navigation, const QUrl& look);

    // The failure a main-frame answer of `status` gives the look, if any.
    static std::optional<QString> responseFailure(int status, bool mainFrame);

    // The page's scripts.
    static QString instrumentationScript();
    static QString keptStorageScript(const QMap<QString, QString>& kept);
    // Answers {"busy": n, "still": ms}.
    static QString pollScript();
    // An expression answering true once the backdrop PNG `base64` is painted
    // under a clear page (asynchronously: it sets window.__ostrelBackdrop).
    static QString backdropScript(const QString& base64);

    // Settling: 0.7 s, then polls every 0.15 s until one answers quiet or
    // 9 s have passed since the start, then 0.35 s more.
    static constexpr std::chrono::milliseconds firstWait{700};
    static constexpr std::chrono::milliseconds pollEvery{150};
    static constexpr std::chrono::milliseconds deadline{9000};
    static constexpr std::chrono::milliseconds lastWait{350};
    static constexpr double stillFor = 600;
    static constexpr std::chrono::milliseconds loadLimit{12000};

    // Whether a poll's answer says the page is quiet.
    static bool isQuiet(const QVariant& answer);
    using Poll = std::function<QCoro::Task<QVariant>()>;
    // False when the look was withdrawn meanwhile.
    static QCoro::Task<bool> settle(Scheduler& scheduler, Poll poll, std::shared_ptr<LookCancel> cancel);
    // Sleeps `delay` on `scheduler`; false when the look was withdrawn first.
    static QCoro::Task<bool> sleep(Scheduler& scheduler, std::chrono::milliseconds delay,
                                   std::shared_ptr<LookCancel> cancel);
};

} // namespace ostrel
