/*
 * Keeps requested calls in a list and, on each advance, fires those due in time order, moving the
 * clock to each call's own time first.
 */
#include "support/FakeScheduler.h"

#include <algorithm>

namespace ostrel::test {

void FakeScheduler::after(std::chrono::milliseconds delay, QObject* context, std::function<void()> fire)
{
    m_requested.append(delay);
    m_waiting.append(Waiting{m_now + delay, context, context != nullptr, std::move(fire)});
}

void FakeScheduler::advance(std::chrono::milliseconds step)
{
    const auto until = m_now + step;
    for (;;) {
        auto next = std::min_element(m_waiting.begin(), m_waiting.end(),
                                     [](const Waiting& a, const Waiting& b) { return a.due < b.due; });
        if (next == m_waiting.end() || next->due > until)
            break;
        // Taken out before firing, because the call may ask for another. With 100 ms advanced, a
        // call due at 30 that asks for 50 more sees its follow-up fire at 80.
        Waiting due = std::move(*next);
        m_waiting.erase(next);
        m_now = due.due;
        if (due.hadContext && !due.context)
            continue;
        due.fire();
    }
    m_now = until;
}

} // namespace ostrel::test
