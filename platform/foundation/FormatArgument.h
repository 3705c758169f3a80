#pragma once

// One argument of the checked formatter: a signed or unsigned 64-bit integer, a
// double or a string, so the formatter can compare what a conversion needs with
// what the caller passed. A plain value, built implicitly from the usual C++ types.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace tov {

class FormatArgument {
public:
    using Storage = std::variant<int64_t, uint64_t, double, std::string>;

    template <std::signed_integral T>
    FormatArgument(T value)
        : m_value(static_cast<int64_t>(value))
    {
    }
    template <std::unsigned_integral T>
    FormatArgument(T value)
        : m_value(static_cast<uint64_t>(value))
    {
    }
    FormatArgument(double value)
        : m_value(value)
    {
    }
    FormatArgument(float value)
        : m_value(static_cast<double>(value))
    {
    }
    FormatArgument(std::string value)
        : m_value(std::move(value))
    {
    }
    FormatArgument(std::string_view value)
        : m_value(std::string(value))
    {
    }
    // A null C string prints as "(null)", as the phone platform prints a nil object.
    FormatArgument(const char* value)
        : m_value(std::string(value ? value : "(null)"))
    {
    }

    const Storage& value() const { return m_value; }
    // "integer", "unsigned integer", "double" or "string", for error messages.
    const char* typeName() const;

private:
    Storage m_value;
};

} // namespace tov
