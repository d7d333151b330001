#pragma once
// Running a coroutine to its end from a test function. The event loop turns
// while it runs; a task that does not end in time gives none (and the test
// fails on it) instead of hanging the test program.

#include <chrono>
#include <memory>
#include <optional>

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include "api/EventStream.h"

namespace ostrel::test {

namespace detail {

template <class T>
QCoro::Task<> keepResult(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> slot, QPointer<QEventLoop> loop)
{
    slot->emplace(co_await task);
    if (loop)
        loop->quit();
}

inline QCoro::Task<StreamRead> nextOf(EventStream* stream)
{
    co_return co_await stream->next();
}

} // namespace detail

template <class T>
std::optional<T> awaitTask(QCoro::Task<T>&& task, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    auto slot = std::make_shared<std::optional<T>>();
    QEventLoop loop;
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    detail::keepResult(std::move(task), slot, &loop);
    if (!slot->has_value())
        loop.exec();
    return std::move(*slot);
}

// The stream's next read.
inline std::optional<StreamRead> awaitNext(EventStream& stream)
{
    return awaitTask(detail::nextOf(&stream));
}

} // namespace ostrel::test
