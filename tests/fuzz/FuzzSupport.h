#pragma once
// Small helpers shared by the fuzzing harnesses: a check that stops the
// program the way a sanitizer report does, and a cheap, repeatable source of
// cut points so a harness can feed one input in pieces.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace ostrel::fuzz {

// Stops with a message when a property of the code under test fails.
inline void check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

// A xorshift generator seeded from the input, so a reproducer replays the
// same cuts.
class Cuts {
public:
    explicit Cuts(std::uint32_t seed) : m_state(seed * 2654435761u + 1u) {}

    // The length of the next piece, 1 to `most`.
    std::size_t next(std::size_t most)
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return 1 + m_state % most;
    }

private:
    std::uint32_t m_state;
};

} // namespace ostrel::fuzz
