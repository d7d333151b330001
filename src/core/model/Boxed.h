#pragma once
// An optional value kept behind one shared pointer, for fields that are
// rarely set in records held by the thousand: an empty one costs a pointer
// instead of the value's whole size. Copies share the value; it is never
// changed in place, only replaced.

#include <memory>
#include <optional>
#include <utility>

namespace ostrel {

template <class T>
class Boxed {
public:
    Boxed() = default;
    Boxed(std::nullopt_t) {}
    Boxed(T value) : m_value(std::make_shared<const T>(std::move(value))) {}
    Boxed(const std::optional<T>& value)
    {
        if (value)
            m_value = std::make_shared<const T>(*value);
    }

    bool has_value() const { return bool(m_value); }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *m_value; }
    const T* operator->() const { return m_value.get(); }
    void reset() { m_value.reset(); }

    std::optional<T> optional() const { return m_value ? std::optional<T>(*m_value) : std::nullopt; }
    operator std::optional<T>() const { return optional(); }

    friend bool operator==(const Boxed& a, const Boxed& b)
    {
        if (a.m_value == b.m_value)
            return true;
        return a.m_value && b.m_value && *a.m_value == *b.m_value;
    }
    friend bool operator==(const Boxed& a, std::nullopt_t) { return !a.m_value; }
    friend bool operator==(const Boxed& a, const std::optional<T>& b)
    {
        return a.has_value() == b.has_value() && (!b || *a == *b);
    }

private:
    std::shared_ptr<const T> m_value;
};

} // namespace ostrel
