/*
 * Keeps one of two alternatives in a variant, the value at index 0 and the error at index 1.
 * Constructors pick the side by position and readers assert on it, so callers test ok() first.
 */
#pragma once
// A value or an error, returned where a failure is an ordinary outcome
// (decoding, requests). Never throws; reading the wrong side asserts.

#include <utility>
#include <variant>

#include <QtGlobal>

namespace ostrel {

template <class T, class E>
class Result {
public:
    // Not explicit, so a function can return a bare value or a bare error. T and E must be
    // different types, or these overloads clash.
    Result(const T& value) : m_data(std::in_place_index<0>, value) {}
    Result(T&& value) : m_data(std::in_place_index<0>, std::move(value)) {}
    Result(const E& error) : m_data(std::in_place_index<1>, error) {}
    Result(E&& error) : m_data(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_data.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { Q_ASSERT(ok()); return std::get<0>(m_data); }
    const T& value() const& { Q_ASSERT(ok()); return std::get<0>(m_data); }
    // Lets `std::move(r).value()` move the value out instead of copying; ok() stays true
    // afterwards.
    T&& value() && { Q_ASSERT(ok()); return std::get<0>(std::move(m_data)); }
    const E& error() const { Q_ASSERT(!ok()); return std::get<1>(m_data); }

    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    T valueOr(T fallback) const { return ok() ? std::get<0>(m_data) : std::move(fallback); }

    bool operator==(const Result&) const = default;

private:
    std::variant<T, E> m_data;
};

} // namespace ostrel
