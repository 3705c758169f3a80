/*
 * Converts a dynamic value between its stored alternative, plain C++ types and JSON text. The
 * lenient conversions switch on the stored type and send strings through parseNumber or parseBool,
 * where an empty optional makes the caller's fallback apply. The exact accessors return references
 * into the storage instead. JSON passes through a tree of nlohmann objects in both directions,
 * built by functions that recurse once per nesting level, so fromJSON measures the depth of the
 * text before it parses anything.
 */
#include "platform/foundation/Value.h"

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <strings.h>

namespace tov {

namespace {

// The platform reports malformed JSON with the property-list "corrupt" code.
constexpr int64_t kJSONCorruptErrorCode = 3840;

// Accepts the text only when strtod consumes it to the last character: "12.5" gives 12.5, while
// "12px" stops at the p and gives nothing.
std::optional<double> parseNumber(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    // strtod leaves errno alone on success, so an old error must be cleared first or a good number
    // would be refused. An overflow such as "1e999" sets it and gives nothing.
    errno = 0;
    char* end = nullptr;
    double number = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size())
        return std::nullopt;
    return number;
}

// Tries the words first, ignoring case, then any number: "No" and "0.0" are false, "2" is true.
// Other text gives an empty optional, which toBool can tell from a real "no".
std::optional<bool> parseBool(const std::string& text)
{
    for (const char* yes : { "yes", "true", "y", "t" }) {
        if (strcasecmp(text.c_str(), yes) == 0)
            return true;
    }
    for (const char* no : { "no", "false", "n", "f" }) {
        if (strcasecmp(text.c_str(), no) == 0)
            return false;
    }
    if (auto number = parseNumber(text))
        return *number != 0;
    return std::nullopt;
}

nlohmann::json toJSONValue(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Null:
        return nullptr;
    case Value::Type::Bool:
        return value.toBool();
    case Value::Type::Integer:
        return value.toInteger();
    case Value::Type::Double: {
        double number = value.toDouble();
        if (!std::isfinite(number))
            return nullptr;
        return number;
    }
    case Value::Type::String:
        return value.asString();
    case Value::Type::Array: {
        // Made explicitly because a default json is null, and an empty Array has to come out as
        // []. The same holds for the object below.
        auto array = nlohmann::json::array();
        for (const auto& element : value.asArray())
            array.push_back(toJSONValue(element));
        return array;
    }
    case Value::Type::Dictionary: {
        auto object = nlohmann::json::object();
        for (const auto& [key, element] : value.asDictionary())
            object[key] = toJSONValue(element);
        return object;
    }
    }
    return nullptr;
}

Value fromJSONValue(const nlohmann::json& json)
{
    switch (json.type()) {
    case nlohmann::json::value_t::boolean:
        return Value(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return Value(json.get<int64_t>());
    // The parser reports non-negative integers as unsigned, so even 7 arrives here. The cast picks
    // the clamping constructor: 18446744073709551615 becomes 9223372036854775807 instead of
    // wrapping to -1.
    case nlohmann::json::value_t::number_unsigned: {
        auto number = json.get<uint64_t>();
        return Value(static_cast<unsigned long>(number));
    }
    case nlohmann::json::value_t::number_float:
        return Value(json.get<double>());
    case nlohmann::json::value_t::string:
        return Value(json.get<std::string>());
    case nlohmann::json::value_t::array: {
        Value::Array array;
        array.reserve(json.size());
        for (const auto& element : json)
            array.push_back(fromJSONValue(element));
        return Value(std::move(array));
    }
    case nlohmann::json::value_t::object: {
        Value::Dictionary dictionary;
        for (const auto& [key, element] : json.items())
            dictionary.emplace(key, fromJSONValue(element));
        return Value(std::move(dictionary));
    }
    default:
        return Value();
    }
}

// Whether arrays and objects nest deeper than the limit anywhere in the text. Only
// brackets outside strings count; whether the text is valid JSON is the parser's
// business afterwards.
bool nestsDeeperThan(std::string_view text, size_t limit)
{
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Steps over the escaped character, so an escaped quote does not end the string and
            // brackets after it are still ignored.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The test for zero keeps a stray closer from wrapping the unsigned depth; without it
            // "]][" would count as too deep.
            --depth;
        }
    }
    return false;
}

} // namespace

bool Value::toBool(bool fallback) const
{
    // type() is the index of the variant's alternative, so a new type must take the same position
    // in the enum and in the variant, or std::get would throw here.
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_storage);
    case Type::Integer:
        return std::get<int64_t>(m_storage) != 0;
    case Type::Double:
        return std::get<double>(m_storage) != 0;
    case Type::String:
        return parseBool(std::get<std::string>(m_storage)).value_or(fallback);
    default:
        return fallback;
    }
}

int64_t Value::toInteger(int64_t fallback) const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_storage) ? 1 : 0;
    case Type::Integer:
        return std::get<int64_t>(m_storage);
    case Type::Double: {
        // Truncates toward zero; out-of-range values saturate instead of being undefined.
        double number = std::get<double>(m_storage);
        // NaN compares false with both limits below, so it has to be caught before the cast.
        if (std::isnan(number))
            return fallback;
        // The constant is 2^63 as a double, one above INT64_MAX, which no double holds exactly.
        // The test is >= because 2^63 itself would already overflow the cast.
        if (number >= 9.2233720368547758e18)
            return INT64_MAX;
        if (number <= -9.2233720368547758e18)
            return INT64_MIN;
        return static_cast<int64_t>(number);
    }
    case Type::String: {
        const auto& text = std::get<std::string>(m_storage);
        // Whole numbers are read as integers first to keep their digits: "9007199254740993" would
        // end in 2 after a trip through a double.
        errno = 0;
        char* end = nullptr;
        long long number = std::strtoll(text.c_str(), &end, 10);
        if (!text.empty() && errno == 0 && end == text.c_str() + text.size())
            return number;
        // Reached by fractions, exponents and integers beyond 64 bits: "3.7" becomes 3, and
        // "99999999999999999999" saturates at INT64_MAX through the Double case.
        if (auto parsed = parseNumber(text))
            return Value(*parsed).toInteger(fallback);
        return fallback;
    }
    default:
        return fallback;
    }
}

double Value::toDouble(double fallback) const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_storage) ? 1 : 0;
    case Type::Integer:
        return static_cast<double>(std::get<int64_t>(m_storage));
    case Type::Double:
        return std::get<double>(m_storage);
    case Type::String:
        return parseNumber(std::get<std::string>(m_storage)).value_or(fallback);
    default:
        return fallback;
    }
}

std::string Value::toString(std::string fallback) const
{
    switch (type()) {
    case Type::String:
        return std::get<std::string>(m_storage);
    case Type::Bool:
        return std::get<bool>(m_storage) ? "1" : "0";
    case Type::Integer:
        return std::to_string(std::get<int64_t>(m_storage));
    case Type::Double:
        // The shortest text that reads back as the same double.
        return nlohmann::json(std::get<double>(m_storage)).dump();
    default:
        return fallback;
    }
}

// The reference points into this value's storage, so it must not outlive the value or a change of
// its contents.
const std::string& Value::asString() const
{
    assert(isString() && "Value::asString() on a non-string; check isString() or use toString()");
    return std::get<std::string>(m_storage);
}

const Value::Array& Value::asArray() const
{
    assert(isArray() && "Value::asArray() on a non-array; check isArray() first");
    return std::get<Array>(m_storage);
}

const Value::Dictionary& Value::asDictionary() const
{
    assert(isDictionary() && "Value::asDictionary() on a non-dictionary; check isDictionary() first");
    return std::get<Dictionary>(m_storage);
}

Value::Array& Value::asArray()
{
    assert(isArray() && "Value::asArray() on a non-array; check isArray() first");
    return std::get<Array>(m_storage);
}

Value::Dictionary& Value::asDictionary()
{
    assert(isDictionary() && "Value::asDictionary() on a non-dictionary; check isDictionary() first");
    return std::get<Dictionary>(m_storage);
}

const Value& Value::operator[](const std::string& key) const
{
    // A shared null gives misses something to refer to, so lookups can be chained: value["a"]["b"]
    // is null when "a" is missing. Unlike std::map's own operator, find adds no entry.
    static const Value null;
    if (!isDictionary())
        return null;
    const auto& dictionary = std::get<Dictionary>(m_storage);
    auto it = dictionary.find(key);
    return it == dictionary.end() ? null : it->second;
}

std::string Value::toJSON(bool pretty) const
{
    // Invalid UTF-8 in a string is replaced rather than failing the whole document.
    return toJSONValue(*this).dump(pretty ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

ErrorOr<Value> Value::fromJSON(std::string_view text)
{
    if (nestsDeeperThan(text, kMaxJSONNestingDepth)) {
        return Error::make(kCocoaErrorDomain, kJSONCorruptErrorCode,
            "The data is nested too deeply (more than " + std::to_string(kMaxJSONNestingDepth) + " levels of arrays and objects).");
    }
    auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded())
        return Error::make(kCocoaErrorDomain, kJSONCorruptErrorCode, "The data is not valid JSON.");
    return fromJSONValue(json);
}

} // namespace tov
