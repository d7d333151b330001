#pragma once
// A one-shot event that any number of coroutines can await.
//
// `complete()` marks it done and resumes every waiter from the event loop
// (never from inside the caller, so completing it from a cancel or a timer
// cannot re-enter the code that did it). Awaiting a completion that is
// already done does not suspend. Main thread only. Keep it in a shared_ptr
// when the waiter may outlive the owner that completes it.

#include <coroutine>
#include <vector>

namespace ostrel {

class Completion {
public:
    Completion() = default;
    Completion(const Completion&) = delete;
    Completion& operator=(const Completion&) = delete;

    bool isDone() const { return m_done; }
    // Idempotent: later calls do nothing.
    void complete();

    struct Awaiter {
        Completion& completion;
        bool await_ready() const noexcept { return completion.m_done; }
        void await_suspend(std::coroutine_handle<> waiter) { completion.m_waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() { return Awaiter{*this}; }

private:
    bool m_done = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace ostrel
