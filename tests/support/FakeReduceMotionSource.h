#pragma once
// A desktop motion preference that tests drive by hand.

#include <optional>

#include "platform/ReduceMotionSource.h"

namespace ostrel::test {

class FakeReduceMotionSource : public ReduceMotionSource {
    Q_OBJECT
public:
    explicit FakeReduceMotionSource(std::optional<bool> initial = std::nullopt, QObject* parent = nullptr)
        : ReduceMotionSource(parent)
        , m_initial(initial)
    {
    }

    // Reports the initial preference at once, when one was given.
    void start() override
    {
        if (m_initial)
            emit reduceMotionRead(*m_initial);
    }

    void report(bool reduce) { emit reduceMotionRead(reduce); }

private:
    std::optional<bool> m_initial;
};

} // namespace ostrel::test
