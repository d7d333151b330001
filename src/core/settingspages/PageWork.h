#pragma once
// PageWork: the requests a settings page makes of its server (a save, a
// removal, a test sending). The page is busy while any of them is in flight:
// they are counted, so the first to finish does not clear the busy state of
// another still running. A failure's sentence stays as `error` until the
// next request starts. A request's outcome reaches the page only while the
// page lives: a page closed meanwhile is never written into.
//
// Owned by its page, as a child; main thread.

#include <optional>
#include <utility>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "api/ApiTask.h"

namespace ostrel {

class PageWork : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A page makes its own.")
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    explicit PageWork(QObject* parent) : QObject(parent) {}

    bool busy() const { return m_running > 0; }
    const QString& error() const { return m_error; }
    void setError(const QString& error);

    // Follows a request already started: clears the error at once; on
    // success hands the reply to `done` (a function of the reply's value),
    // on failure shows its sentence. `done` runs only while this object,
    // and so its page, lives; it may start further work, which keeps the
    // page busy until that ends too.
    template <class T, class Done>
    void run(ApiTask<T> request, Done done)
    {
        begin();
        follow(QPointer<PageWork>(this), std::move(request), std::move(done));
    }

signals:
    void changed();

private:
    template <class T, class Done>
    static QCoro::Task<> follow(QPointer<PageWork> self, ApiTask<T> request, Done done)
    {
        Result<T, OstrelError> reply = co_await std::move(request);
        if (!self)
            co_return;
        if (!reply) {
            self->end(reply.error().message);
            co_return;
        }
        done(std::move(reply).value());
        if (self)
            self->end(std::nullopt);
    }
    void begin();
    void end(std::optional<QString> failure);

    int m_running = 0;
    QString m_error;
};

} // namespace ostrel
