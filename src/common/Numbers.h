#pragma once
// Whole numbers from doubles without undefined behaviour.
//
// Casting a NaN, an infinity or a value outside the target's range to an
// integer is undefined in C++, and doubles that come from a server (or from
// arithmetic on its numbers) can be any of those. Every such conversion goes
// through these helpers: they clamp into the 64-bit range and turn NaN into a
// stated value. Plain functions, any thread.

#include <cmath>
#include <limits>

#include <QtGlobal>

namespace ostrel {

// x truncated toward zero and clamped into qint64; NaN gives `nanValue`.
inline qint64 saturatingInt64(double x, qint64 nanValue = 0)
{
    if (std::isnan(x))
        return nanValue;
    // 2^63 is exactly representable; qint64's largest value is not.
    constexpr double limit = 9223372036854775808.0;
    if (x >= limit)
        return std::numeric_limits<qint64>::max();
    if (x <= -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(x);
}

// The nearest whole number, halves away from zero, clamped; NaN gives `nanValue`.
inline qint64 roundedInt64(double x, qint64 nanValue = 0)
{
    return saturatingInt64(std::round(x), nanValue);
}

// The whole number at or below x, clamped; NaN gives `nanValue`.
inline qint64 flooredInt64(double x, qint64 nanValue = 0)
{
    return saturatingInt64(std::floor(x), nanValue);
}

} // namespace ostrel
