#pragma once

// Typed accessors on dictionaries of values (settings files, notification user info):
// a key read as a 32-bit integer, a float or a boolean, with zero or a given default
// when the key is absent, and setters that wrap numbers. Stateless; the dictionary is
// used on the caller's thread.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <string>

namespace ZKDictionaryAccessors {

using tov::Value;

// The converted value; 0, 0.0 or false when the key is absent. Integers beyond 32
// bits are clamped.
int32_t intForKey(const Value::Dictionary& dictionary, const std::string& key);
float floatForKey(const Value::Dictionary& dictionary, const std::string& key);
bool boolForKey(const Value::Dictionary& dictionary, const std::string& key);

Value objectForKeyDefaults(const Value::Dictionary& dictionary, const std::string& key, Value fallback);
int32_t intForKeyDefaults(const Value::Dictionary& dictionary, const std::string& key, int32_t fallback);
float floatForKeyDefaults(const Value::Dictionary& dictionary, const std::string& key, float fallback);
bool boolForKeyDefaults(const Value::Dictionary& dictionary, const std::string& key, bool fallback);

void setIntForKey(Value::Dictionary& dictionary, int32_t value, const std::string& key);
void setFloatForKey(Value::Dictionary& dictionary, float value, const std::string& key);
void setBoolForKey(Value::Dictionary& dictionary, bool value, const std::string& key);

}
