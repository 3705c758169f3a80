/*
 * Reads and writes typed numbers in a dictionary of values. The plain getters forward to their
 * Defaults counterparts with zero or false, so each type has its lookup and conversion in one
 * place. The fallback stands in for a missing key only: a key that is present goes through the
 * value's own conversion, whatever it holds. Setters insert the key or overwrite it.
 */
#include "frame/base/ZKDictionaryAccessors.h"

#include <algorithm>
#include <limits>

namespace ZKDictionaryAccessors {

int32_t intForKey(const Value::Dictionary& dictionary, const std::string& key)
{
    return intForKeyDefaults(dictionary, key, 0);
}

float floatForKey(const Value::Dictionary& dictionary, const std::string& key)
{
    return floatForKeyDefaults(dictionary, key, 0.0f);
}

bool boolForKey(const Value::Dictionary& dictionary, const std::string& key)
{
    return boolForKeyDefaults(dictionary, key, false);
}

Value objectForKeyDefaults(const Value::Dictionary& dictionary, const std::string& key, Value fallback)
{
    auto it = dictionary.find(key);
    return it == dictionary.end() ? std::move(fallback) : it->second;
}

int32_t intForKeyDefaults(const Value::Dictionary& dictionary, const std::string& key, int32_t fallback)
{
    auto it = dictionary.find(key);
    if (it == dictionary.end())
        return fallback;
    // Read as 64 bits and clamped before the cast, which would otherwise wrap: 3000000000 gives
    // 2147483647, not -1294967296.
    int64_t value = it->second.toInteger();
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

float floatForKeyDefaults(const Value::Dictionary& dictionary, const std::string& key, float fallback)
{
    auto it = dictionary.find(key);
    return it == dictionary.end() ? fallback : static_cast<float>(it->second.toDouble());
}

bool boolForKeyDefaults(const Value::Dictionary& dictionary, const std::string& key, bool fallback)
{
    auto it = dictionary.find(key);
    return it == dictionary.end() ? fallback : it->second.toBool();
}

void setIntForKey(Value::Dictionary& dictionary, int32_t value, const std::string& key)
{
    dictionary[key] = Value(value);
}

void setFloatForKey(Value::Dictionary& dictionary, float value, const std::string& key)
{
    // Widening a float to double is exact, so this step loses no precision.
    dictionary[key] = Value(static_cast<double>(value));
}

void setBoolForKey(Value::Dictionary& dictionary, bool value, const std::string& key)
{
    dictionary[key] = Value(value);
}

}
