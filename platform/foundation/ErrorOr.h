#pragma once

// ErrorOr<T>: a value or an Error, for fallible platform calls (GCC 12 has no
// std::expected in C++20). TRY(expr) returns the error from the enclosing function.

#include "platform/foundation/Error.h"

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

namespace tov {

template <typename T>
class [[nodiscard]] ErrorOr {
public:
    ErrorOr(T value)
        : m_storage(std::in_place_index<0>, std::move(value))
    {
    }
    ErrorOr(Error error)
        : m_storage(std::in_place_index<1>, std::move(error))
    {
    }

    bool isError() const { return m_storage.index() == 1; }
    explicit operator bool() const { return !isError(); }

    T& value()
    {
        assert(!isError() && "ErrorOr::value() called on an error; check isError() first");
        return std::get<0>(m_storage);
    }
    const T& value() const
    {
        assert(!isError() && "ErrorOr::value() called on an error; check isError() first");
        return std::get<0>(m_storage);
    }
    T releaseValue() { return std::move(value()); }
    T valueOr(T fallback) const { return isError() ? std::move(fallback) : std::get<0>(m_storage); }

    const Error& error() const
    {
        assert(isError() && "ErrorOr::error() called on a value");
        return std::get<1>(m_storage);
    }
    Error releaseError() { return std::move(std::get<1>(m_storage)); }

    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }

private:
    std::variant<T, Error> m_storage;
};

template <>
class [[nodiscard]] ErrorOr<void> {
public:
    ErrorOr() = default;
    ErrorOr(Error error)
        : m_error(std::move(error))
    {
    }

    bool isError() const { return m_error.has_value(); }
    explicit operator bool() const { return !isError(); }
    const Error& error() const
    {
        assert(isError() && "ErrorOr<void>::error() called on success");
        return *m_error;
    }
    Error releaseError() { return std::move(*m_error); }
    void value() const { }
    void releaseValue() { }

private:
    std::optional<Error> m_error;
};

} // namespace tov

// Evaluates an ErrorOr expression; on error returns the error from the enclosing
// function, else yields the value (GNU statement expression, as GCC and Clang allow).
#define TRY(expression)                            \
    ({                                             \
        auto&& _tov_try_result = (expression);     \
        if (_tov_try_result.isError())             \
            return _tov_try_result.releaseError(); \
        _tov_try_result.releaseValue();            \
    })
