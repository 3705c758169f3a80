#pragma once

// Number reading and rounding shared by the compression values. Option strings are
// read the way the phone platform reads a number from a string, and every conversion
// of a double to an integer goes through a guard, so a zero duration or a zero-size
// source gives 0 instead of undefined behaviour.

#include <cstdint>
#include <string>

namespace ZKEngineNumbers {

// Leading white space and a sign allowed, reading stops at the first non-digit, no
// digits gives 0; a value beyond the 32-bit (or 64-bit) range saturates.
int32_t intValue(const std::string& text);
int64_t integerValue(const std::string& text);
// The longest decimal prefix as a float; 0 when there is none.
float floatValue(const std::string& text);

// Truncation towards zero; NaN gives 0 and values out of range saturate.
int32_t truncToInt32(double value);
int64_t truncToInt64(double value);
// Negative values and NaN give 0.
uint64_t truncToUInt64(double value);

// The nearest even number: halved, rounded half away from zero, doubled, truncated to
// a 32-bit integer. A non-finite value gives 0.
int32_t nearestEven(double value);

} // namespace ZKEngineNumbers
