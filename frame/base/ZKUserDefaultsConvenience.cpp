/*
 * Wraps a user-defaults store passed in by the caller, adding fallbacks to reads and an immediate
 * synchronise to some writes. Reads first ask whether the key is present, so a stored 0 or false
 * wins over the fallback. The save and store functions all pass through saveObjectForKey, which
 * sets the value and then writes the store. The set, add and remove functions change the store
 * without synchronising, so a caller can group several changes before one write.
 */
#include "frame/base/ZKUserDefaultsConvenience.h"

#include "platform/foundation/Log.h"

#include <limits>
#include <random>

namespace ZKUserDefaultsConvenience {

namespace {

void synchronizeOrLog(UserDefaults& defaults)
{
    // A failed write keeps the change pending in the store; it is retried with the
    // next write, so the caller goes on and the log says why.
    if (auto result = defaults.synchronize(); result.isError())
        tov::logLine("User defaults could not be written: " + result.error().toString());
}

}

bool hasValueForKey(const UserDefaults& defaults, const std::string& key)
{
    return defaults.dictionaryRepresentation().contains(key);
}

Value objectForKeyOr(const UserDefaults& defaults, const std::string& key, Value fallback)
{
    // The presence test has to come first, since the value read for a missing key could not be
    // told from a stored one.
    return hasValueForKey(defaults, key) ? defaults.objectForKey(key) : std::move(fallback);
}

std::string stringForKeyOr(const UserDefaults& defaults, const std::string& key, std::string fallback)
{
    Value value = objectForKeyOr(defaults, key, Value());
    // The null Value passed as fallback above is neither string nor number, so a missing key and a
    // value of the wrong shape both end at the caller's fallback. The array and dictionary readers
    // work the same way.
    return value.isString() || value.isNumber() ? value.toString() : std::move(fallback);
}

Value::Array arrayForKeyOr(const UserDefaults& defaults, const std::string& key, Value::Array fallback)
{
    Value value = objectForKeyOr(defaults, key, Value());
    return value.isArray() ? value.asArray() : std::move(fallback);
}

Value::Dictionary dictionaryForKeyOr(const UserDefaults& defaults, const std::string& key, Value::Dictionary fallback)
{
    Value value = objectForKeyOr(defaults, key, Value());
    return value.isDictionary() ? value.asDictionary() : std::move(fallback);
}

int64_t integerForKeyOr(const UserDefaults& defaults, const std::string& key, int64_t fallback)
{
    // Only a missing key brings the fallback here; a present value of another shape goes through
    // the store's own integer conversion.
    return hasValueForKey(defaults, key) ? defaults.integerForKey(key) : fallback;
}

int64_t integerInRangeForKeyOr(const UserDefaults& defaults, const std::string& key, int64_t first, int64_t last, int64_t fallback)
{
    Value stored = objectForKeyOr(defaults, key, Value());
    if (stored.isNull())
        return fallback;
    // A value that reads as no number at all ("seven") gives each conversion its own
    // fallback; the store's plain reading would make it 0, a valid choice.
    bool isNumber = stored.toInteger(0) == stored.toInteger(1);
    // For "seven" this is already the fallback and may lie in range, so isNumber is what sends
    // that case to the log. With a range of 0 to 3 and a fallback of 1, a stored 7 is logged and 1
    // returned. The fallback itself is not checked against the range.
    int64_t value = stored.toInteger(fallback);
    if (isNumber && value >= first && value <= last)
        return value;
    tov::logLine("User defaults: " + key + " = " + stored.toJSON() + " is not one of " + std::to_string(first) + " to " + std::to_string(last)
        + "; using " + std::to_string(fallback));
    return fallback;
}

float floatForKeyOr(const UserDefaults& defaults, const std::string& key, float fallback)
{
    return hasValueForKey(defaults, key) ? static_cast<float>(defaults.doubleForKey(key)) : fallback;
}

bool boolForKeyOr(const UserDefaults& defaults, const std::string& key, bool fallback)
{
    return hasValueForKey(defaults, key) ? defaults.boolForKey(key) : fallback;
}

void addToIntegerForKey(UserDefaults& defaults, int64_t delta, const std::string& key)
{
    int64_t sum = 0;
    // Overflow needs both numbers to have the same sign, so the sign of delta picks the end to
    // stop at.
    if (__builtin_add_overflow(defaults.integerForKey(key), delta, &sum))
        sum = delta > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    defaults.setInteger(key, sum);
}

void saveObjectForKey(UserDefaults& defaults, Value value, const std::string& key)
{
    // Set before synchronising, so that the write includes this value. A failed write is only
    // logged, and callers get no sign of it.
    defaults.setObject(key, std::move(value));
    synchronizeOrLog(defaults);
}

void saveIntegerForKey(UserDefaults& defaults, int64_t value, const std::string& key)
{
    saveObjectForKey(defaults, Value(static_cast<long long>(value)), key);
}

void saveFloatForKey(UserDefaults& defaults, float value, const std::string& key)
{
    // Widening a float to double is exact, so floatForKeyOr's narrowing restores the same float if
    // the store returns the double unchanged.
    saveObjectForKey(defaults, Value(static_cast<double>(value)), key);
}

void saveBoolForKey(UserDefaults& defaults, bool value, const std::string& key)
{
    saveObjectForKey(defaults, Value(value), key);
}

void setObjectsForKeys(UserDefaults& defaults, const std::vector<Value>& objects, const std::vector<std::string>& keys)
{
    // Stops at the end of the shorter list: three keys with two objects write two pairs and leave
    // the third key as it was.
    for (size_t i = 0; i < keys.size() && i < objects.size(); ++i)
        defaults.setObject(keys[i], objects[i]);
}

void addObjectsAndKeysFromDictionary(UserDefaults& defaults, const Value::Dictionary& dictionary)
{
    for (auto& [key, value] : dictionary)
        defaults.setObject(key, value);
}

void addObjectsAndKeys(UserDefaults& defaults, std::initializer_list<std::pair<Value, std::string>> pairs)
{
    for (auto& [value, key] : pairs)
        defaults.setObject(key, value);
}

std::string storeObject(UserDefaults& defaults, Value value)
{
    // The returned key is the caller's only handle on the value, and it comes back even when the
    // write failed.
    std::string key = randomKey();
    saveObjectForKey(defaults, std::move(value), key);
    return key;
}

std::string storeInteger(UserDefaults& defaults, int64_t value)
{
    return storeObject(defaults, Value(static_cast<long long>(value)));
}

std::string storeFloat(UserDefaults& defaults, float value)
{
    return storeObject(defaults, Value(static_cast<double>(value)));
}

std::string storeBool(UserDefaults& defaults, bool value)
{
    return storeObject(defaults, Value(value));
}

void removeValuesForKeys(UserDefaults& defaults, const std::vector<std::string>& keys)
{
    for (auto& key : keys)
        defaults.removeObjectForKey(key);
}

void resetValuesForKeys(UserDefaults& defaults, const std::vector<std::string>& keys)
{
    // All removals come first, so one write covers the whole list.
    removeValuesForKeys(defaults, keys);
    synchronizeOrLog(defaults);
}

void removeAllValues(UserDefaults& defaults)
{
    defaults.removeAllValues();
}

void resetAllValues(UserDefaults& defaults)
{
    defaults.removeAllValues();
    synchronizeOrLog(defaults);
}

std::string randomKey()
{
    // A generator changes its state with each draw and must not be shared between threads without
    // a lock; each thread has its own, seeded once on first use.
    thread_local std::mt19937 generator { std::random_device {}() };
    std::uniform_int_distribution<int> length(10, 31);
    // Both ends are included, and the range starts just above the space. It draws int because the
    // standard does not allow char as the type of this distribution.
    std::uniform_int_distribution<int> character('!', '}');
    // The spaces only set the length; the loop replaces each of them.
    std::string key(static_cast<size_t>(length(generator)), ' ');
    for (auto& c : key)
        c = static_cast<char>(character(generator));
    return key;
}

}
