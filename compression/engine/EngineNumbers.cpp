/*
 * Turns option text and computed doubles into numbers of fixed width without overflow. The integer
 * entry points are instantiations of two templates, one parsing text and one truncating doubles,
 * and nearestEven goes through the truncating one. Both templates compare with the target's limits
 * before casting, because casting an out-of-range floating value to an integer is undefined in
 * C++.
 */
#include "compression/engine/EngineNumbers.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace ZKEngineNumbers {

namespace {

template <typename Int>
Int readInteger(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate in the widest type and saturate, so "99999999999" reads as the
    // largest value instead of wrapping.
    constexpr long double kMax = static_cast<long double>(std::numeric_limits<Int>::max());
    constexpr long double kMin = static_cast<long double>(std::numeric_limits<Int>::min());
    long double value = 0;
    // Stops once the value passes the magnitude of the minimum, since further digits cannot change
    // the result. For 32 bits, "99999999999" stops after ten digits and gives 2147483647, while
    // "-2147483648" only equals that magnitude and is read exactly.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > -kMin)
            break;
    }
    if (negative)
        value = -value;
    if (value > kMax)
        return std::numeric_limits<Int>::max();
    if (value < kMin)
        return std::numeric_limits<Int>::min();
    return static_cast<Int>(value);
}

template <typename Int>
Int truncate(double value)
{
    if (std::isnan(value))
        return 0;
    double truncated = std::trunc(value);
    // Equality must saturate too: the 64-bit maximum rounds up to 2^63 as a double, which no
    // longer fits.
    if (truncated >= static_cast<double>(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    if (truncated <= static_cast<double>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    return static_cast<Int>(truncated);
}

} // namespace

int32_t intValue(const std::string& text) { return readInteger<int32_t>(text); }

int64_t integerValue(const std::string& text) { return readInteger<int64_t>(text); }

float floatValue(const std::string& text)
{
    // strtof reads the same prefix grammar (white space, sign, digits, point,
    // exponent); it also accepts "inf" and "nan", which no option string holds.
    const char* begin = text.c_str();
    char* end = nullptr;
    float value = std::strtof(begin, &end);
    // An overflowing number such as "1e50" reads as infinity and so gives 0, unlike the integer
    // readers, which saturate.
    if (end == begin || !std::isfinite(value))
        return 0;
    return value;
}

int32_t truncToInt32(double value) { return truncate<int32_t>(value); }

int64_t truncToInt64(double value) { return truncate<int64_t>(value); }

uint64_t truncToUInt64(double value)
{
    if (std::isnan(value) || value <= 0)
        return 0;
    return truncate<uint64_t>(value);
}

int32_t nearestEven(double value)
{
    if (!std::isfinite(value))
        return 0;
    // For example, 1079 becomes 539.5, then 540, then 1080, and -5 becomes -6.
    return truncToInt32(std::round(value / 2) * 2);
}

} // namespace ZKEngineNumbers
