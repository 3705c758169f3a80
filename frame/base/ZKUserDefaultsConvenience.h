#pragma once

// The user-defaults store's conveniences: every preference read with the caller's
// default in one call (a key never written yields that default, not the store's zero),
// writes that synchronise at once, and random keys. Stateless; the store itself is
// thread-safe, so any thread may call them (callers read preferences on the main
// thread and on the compress drivers' queues).

#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace ZKUserDefaultsConvenience {

using tov::UserDefaults;
using tov::Value;

// True when the key has a stored or registered value.
bool hasValueForKey(const UserDefaults& defaults, const std::string& key);

Value objectForKeyOr(const UserDefaults& defaults, const std::string& key, Value fallback);
// The stored value in the asked-for shape; the fallback when there is none or it does
// not have that shape (a string converts from numbers, as the store spells them).
std::string stringForKeyOr(const UserDefaults& defaults, const std::string& key, std::string fallback);
Value::Array arrayForKeyOr(const UserDefaults& defaults, const std::string& key, Value::Array fallback);
Value::Dictionary dictionaryForKeyOr(const UserDefaults& defaults, const std::string& key, Value::Dictionary fallback);
int64_t integerForKeyOr(const UserDefaults& defaults, const std::string& key, int64_t fallback);
// For a choice among first...last (an index into a list of options): the stored value
// when it is one of them, else the fallback, so that a value another version or a hand
// wrote never leaves a control with nothing chosen or reads past a list.
int64_t integerInRangeForKeyOr(const UserDefaults& defaults, const std::string& key, int64_t first, int64_t last, int64_t fallback);
float floatForKeyOr(const UserDefaults& defaults, const std::string& key, float fallback);
bool boolForKeyOr(const UserDefaults& defaults, const std::string& key, bool fallback);

// Each stores the value and synchronises the store at once.
void saveObjectForKey(UserDefaults& defaults, Value value, const std::string& key);
void saveIntegerForKey(UserDefaults& defaults, int64_t value, const std::string& key);
void saveFloatForKey(UserDefaults& defaults, float value, const std::string& key);
void saveBoolForKey(UserDefaults& defaults, bool value, const std::string& key);

// Adds delta to the stored integer (0 when none), stopping at the ends of int64_t
// instead of wrapping round (no synchronisation): for counters.
void addToIntegerForKey(UserDefaults& defaults, int64_t delta, const std::string& key);

// objects[i] under keys[i] for each pair (no synchronisation).
void setObjectsForKeys(UserDefaults& defaults, const std::vector<Value>& objects, const std::vector<std::string>& keys);
void addObjectsAndKeysFromDictionary(UserDefaults& defaults, const Value::Dictionary& dictionary);
// Object and key pairs: addObjectsAndKeys(defaults, { { 1, "a" }, { "x", "b" } }).
void addObjectsAndKeys(UserDefaults& defaults, std::initializer_list<std::pair<Value, std::string>> pairs);

// Store the value under a fresh randomKey() and return that key.
std::string storeObject(UserDefaults& defaults, Value value);
std::string storeInteger(UserDefaults& defaults, int64_t value);
std::string storeFloat(UserDefaults& defaults, float value);
std::string storeBool(UserDefaults& defaults, bool value);

void removeValuesForKeys(UserDefaults& defaults, const std::vector<std::string>& keys);
// removeValuesForKeys, then synchronise.
void resetValuesForKeys(UserDefaults& defaults, const std::vector<std::string>& keys);
// Removes every stored value.
void removeAllValues(UserDefaults& defaults);
// Removes every stored value, then synchronises.
void resetAllValues(UserDefaults& defaults);

// 10 to 31 characters (length uniform), each uniform among the printable ASCII codes
// 33 ("!") to 125 ("}").
std::string randomKey();

}
