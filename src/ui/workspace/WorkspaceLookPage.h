#pragma once
// WorkspaceLookPage: draws one look. It loads the job's address in a web view
// of its own, with a profile that keeps nothing (no cookies, no cache, no
// storage) and a request interceptor that holds the page to the look's own
// origin, in a window that is never seen (far off screen, fully transparent,
// ignoring input). It waits for the first load outcome (at most 12 s), lets
// the page settle, paints the backdrop under a clear page and takes the
// picture at the job's size.
//
// `LookPages` makes one page per look and drops it after; it owns the QML
// engine the pages' views are made in. Main thread only.

#include <memory>
#include <optional>

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWebEngineUrlRequestInterceptor>

#include "workspace/LookPageRules.h"
#include "workspace/LookWebPage.h"
#include "workspace/WorkspaceLooks.h"

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace ostrel {

class Completion;
class Scheduler;

// Every request of a look page passes here first.
class LookInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT

public:
    LookInterceptor(QUrl look, QObject* parent = nullptr);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    QUrl m_look;
    QList<LookPageRules::Rule> m_rules;
};

class WorkspaceLookPage : public QObject, private LookWebPage::Client {
    Q_OBJECT

public:
    WorkspaceLookPage(LookJob job, QQmlEngine& engine, Scheduler& scheduler);
    ~WorkspaceLookPage() override;

    // Called once per page.
    QCoro::Task<WorkspaceLooks::Picture> draw(std::optional<QImage> over, std::shared_ptr<LookCancel> cancel);
    // Records the first load outcome; later ones change nothing.
    void finish(std::optional<LookError> failure);

private:
    // The view's reports.
    void loadingChanged(int status, int errorDomain, int errorCode, const QString& errorString) override;
    void renderProcessEnded() override;
    bool allowsNavigation(const QUrl& url, int navigationType, bool isMainFrame) const override;

    QCoro::Task<QVariant> evaluate(QString script, int world);

    LookJob m_job;
    Scheduler& m_scheduler;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_view;
    QPointer<LookWebPage> m_page;
    LookInterceptor* m_interceptor = nullptr;
    std::shared_ptr<Completion> m_loaded;
    std::optional<std::optional<LookError>> m_outcome;
    // Evaluations still owed, ended with nothing when the page goes.
    QList<std::shared_ptr<Completion>> m_evaluations;
};

// The look service's drawing: a fresh page for each look.
class LookPages : public QObject {
    Q_OBJECT

public:
    explicit LookPages(Scheduler& scheduler, QObject* parent = nullptr);
    ~LookPages() override;

    QCoro::Task<WorkspaceLooks::Picture> draw(LookJob job, std::optional<QImage> over,
                                              std::shared_ptr<LookCancel> cancel);
    // The drawing operation of a look queue.
    WorkspaceLooks::Draw drawer();

private:
    Scheduler& m_scheduler;
    std::unique_ptr<QQmlEngine> m_engine;
};

} // namespace ostrel
