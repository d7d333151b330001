#pragma once
// Runs a piece of work on the shared pool of worker threads and lets a
// coroutine on the main thread await its result, so that slow work (reading
// files, decoding pictures) never blocks the window. The work must not touch
// objects of the main thread; it gets its inputs by value.

#include <memory>
#include <type_traits>

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

namespace ostrel {

template <class Work>
QCoro::Task<std::invoke_result_t<Work>> offMainThread(Work work)
{
    using T = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    co_return co_await future;
}

} // namespace ostrel
