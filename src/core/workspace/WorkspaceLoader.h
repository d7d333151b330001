#pragma once
// WorkspaceLoader: the load state of one Workspace page (a canvas's web
// view): whether a load is under way and has committed, the failure the pane
// shows, and the automatic retries of a page whose server cannot be reached
// (after 1, 2, 4, 8 and 16 seconds, then every 10 seconds until a load
// finishes). It never touches the web view: it starts loads through `load`,
// which the canvas supplies, and learns what happened from the canvas.
//
// Owned by its WorkspaceCanvas; main thread only. Time comes from the
// scheduler it is given, so tests decide when a retry is due.

#include <chrono>
#include <functional>
#include <optional>

#include <QObject>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class Scheduler;

// Why the page did not load. Every failure has an id of its own, so two with
// the same text are still different values.
struct WorkspaceLoadFailure {
    QUuid id;
    QString message;          // the web engine's own description, shown as it is
    bool unreachable = false; // only such failures are retried by themselves

    static WorkspaceLoadFailure make(QString message, bool unreachable);
    bool operator==(const WorkspaceLoadFailure&) const = default;

    // The web engine's error domains (its loading info's ErrorDomain), value
    // for value; the views' page adaptor checks them against it when built.
    enum class Domain { none, internal, connection, certificate, http, ftp, dns, httpStatus };
    // Whether an error of the network stack means the host could not be
    // reached: refused, reset or closed connections, time-outs, names that
    // do not resolve, no network.
    static bool isUnreachable(Domain domain, int code);
    // A load that was aborted (by a newer one, or stopped) reports this code.
    static bool isCancellation(int code);
    static constexpr int abortedCode = -3;
};

class WorkspaceLoader : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each Workspace canvas makes its loader.")
    Q_PROPERTY(bool failed READ failed NOTIFY failureChanged)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY failureChanged)
    Q_PROPERTY(int retries READ retries NOTIFY retriesChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool committed READ committed NOTIFY committedChanged)

public:
    explicit WorkspaceLoader(Scheduler& scheduler, QObject* parent = nullptr);

    // Starts a load of the shown address; true when it did. Answers false
    // until the canvas sets it.
    void setLoad(std::function<bool()> load) { m_load = std::move(load); }

    const std::optional<WorkspaceLoadFailure>& failure() const { return m_failure; }
    bool failed() const { return m_failure.has_value(); }
    QString failureMessage() const { return m_failure ? m_failure->message : QString(); }
    int retries() const { return m_retries; }
    bool loading() const { return m_loading; }
    bool committed() const { return m_committed; }
    bool retryPending() const { return m_pending != 0; }

    // The delay before the automatic retry after `retries` earlier ones.
    static std::chrono::milliseconds retryDelay(int retries);

    void started();
    void setCommitted(bool committed);
    void finished();
    void fail(WorkspaceLoadFailure failure);
    // A later failure that is neither unreachable nor a cancellation, or a
    // web content process that ended.
    void setLoading(bool loading);
    // Retries a failed page now, unless a load is under way.
    Q_INVOKABLE void retryNow();
    // The page's view came back into a window; `wasHidden` says it had left
    // one, `webViewLoading` is the web view's own loading flag.
    void resume(bool wasHidden, bool webViewLoading);

signals:
    void failureChanged();
    void retriesChanged();
    void loadingChanged();
    void committedChanged();

private:
    void setRetries(int retries);
    void cancelPending() { m_pending = 0; }
    void callLoad();

    Scheduler& m_scheduler;
    std::function<bool()> m_load;
    std::optional<WorkspaceLoadFailure> m_failure;
    int m_retries = 0;
    bool m_loading = false;
    bool m_committed = false;
    // The number of the scheduled retry, 0 when none: a timer that fires
    // after its retry was cancelled finds another number and does nothing.
    quint64 m_pending = 0;
    quint64 m_nextPending = 0;
};

} // namespace ostrel
