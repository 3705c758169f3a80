#pragma once

// A small dynamic value: null, bool, 64-bit integer, double, UTF-8 string, array or
// dictionary (string keys, sorted). It carries notification user info, user defaults
// and settings files, and converts to and from JSON. A plain value: copy it freely
// between threads; a single instance is not synchronised.

#include "platform/foundation/ErrorOr.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tov {

class Value {
public:
    using Array = std::vector<Value>;
    using Dictionary = std::map<std::string, Value>;
    enum class Type { Null,
        Bool,
        Integer,
        Double,
        String,
        Array,
        Dictionary };

    Value() = default;
    Value(std::nullptr_t) { }
    Value(bool value)
        : m_storage(value)
    {
    }
    Value(int value)
        : m_storage(static_cast<int64_t>(value))
    {
    }
    Value(long value)
        : m_storage(static_cast<int64_t>(value))
    {
    }
    Value(long long value)
        : m_storage(static_cast<int64_t>(value))
    {
    }
    Value(unsigned value)
        : m_storage(static_cast<int64_t>(value))
    {
    }
    // Byte counts and the like; values above INT64_MAX are clamped.
    Value(unsigned long value)
        : m_storage(static_cast<int64_t>(value > static_cast<unsigned long>(INT64_MAX) ? INT64_MAX : value))
    {
    }
    Value(double value)
        : m_storage(value)
    {
    }
    Value(const char* value)
        : m_storage(std::string(value))
    {
    }
    Value(std::string value)
        : m_storage(std::move(value))
    {
    }
    Value(std::string_view value)
        : m_storage(std::string(value))
    {
    }
    Value(Array value)
        : m_storage(std::move(value))
    {
    }
    Value(Dictionary value)
        : m_storage(std::move(value))
    {
    }

    Type type() const { return static_cast<Type>(m_storage.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isDouble() const { return type() == Type::Double; }
    bool isNumber() const { return isBool() || isInteger() || isDouble(); }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    // Lenient conversions, as a preferences store reads them: numbers and bools
    // convert into each other, a string converts when it spells a number or a bool
    // ("YES", "true", "1"), anything else gives the fallback.
    bool toBool(bool fallback = false) const;
    int64_t toInteger(int64_t fallback = 0) const;
    double toDouble(double fallback = 0) const;
    // Strings as they are; numbers and bools spelled out; anything else the fallback.
    std::string toString(std::string fallback = {}) const;

    // Exact access; asserting on the wrong type is a caller error.
    const std::string& asString() const;
    const Array& asArray() const;
    const Dictionary& asDictionary() const;
    Array& asArray();
    Dictionary& asDictionary();

    // Dictionary member or null (also null when this is not a dictionary).
    const Value& operator[](const std::string& key) const;

    // Integers and doubles stay apart (1 and 1.0 survive a round trip as written).
    // Non-finite doubles have no JSON form and are written as null.
    std::string toJSON(bool pretty = false) const;
    // Every JSON file the platform reads comes through here. Text nested deeper than
    // kMaxJSONNestingDepth arrays and objects is refused like malformed text (code
    // 3840), before any of it is built: converting, copying and destroying a Value
    // recurse once per level, so a hostile file could otherwise exhaust the stack.
    static ErrorOr<Value> fromJSON(std::string_view text);
    // Far deeper than any file the platform writes (preferences and settings nest a
    // handful of levels), shallow enough for the recursion above on any thread's stack.
    static constexpr size_t kMaxJSONNestingDepth = 256;

    bool operator==(const Value& other) const { return m_storage == other.m_storage; }
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    std::variant<std::nullptr_t, bool, int64_t, double, std::string, Array, Dictionary> m_storage;
};

} // namespace tov
