#pragma once
// Runs a task to its end in a test and gives its value. QCoro::waitFor wants
// a default-constructible value, which Result is not. Gives up with a fatal
// error after `timeoutMs`, so a task that never finishes fails the test.

#include <optional>
#include <utility>

#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <QCoroTask>

namespace ostrel::test {

template <class T>
T finishTask(QCoro::Task<T> task, int timeoutMs = 10000)
{
    std::optional<T> out;
    QEventLoop loop;
    auto run = [](QCoro::Task<T> t, std::optional<T>* result, QEventLoop* done) -> QCoro::Task<> {
        result->emplace(co_await std::move(t));
        done->quit();
    };
    auto running = run(std::move(task), &out, &loop);
    if (!out) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!out)
        qFatal("task did not finish within %d ms", timeoutMs);
    return std::move(*out);
}

// The same for a task without a value.
inline void finishTask(QCoro::Task<> task, int timeoutMs = 10000)
{
    auto done = [](QCoro::Task<> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    };
    finishTask(done(std::move(task)), timeoutMs);
}

} // namespace ostrel::test
