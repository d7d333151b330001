#pragma once
// A desktop colour-scheme source that tests drive by hand.

#include <optional>

#include "platform/ColorSchemeSource.h"

namespace ostrel::test {

class FakeColorSchemeSource : public ColorSchemeSource {
    Q_OBJECT
public:
    explicit FakeColorSchemeSource(std::optional<ColorScheme> initial = std::nullopt, QObject* parent = nullptr)
        : ColorSchemeSource(parent)
        , m_initial(initial)
    {
    }

    // Reports the initial scheme at once, when one was given.
    void start() override
    {
        ++starts;
        if (m_initial)
            emit schemeRead(*m_initial);
    }

    // The desktop switched (or re-reported) its scheme.
    void report(ColorScheme scheme) { emit schemeRead(scheme); }

    int starts = 0;

private:
    std::optional<ColorScheme> m_initial;
};

} // namespace ostrel::test
