/*
 * Turns text into numbers with std::from_chars, which ignores the locale and skips no leading
 * spaces, and then insists that the whole text was consumed. Text of the wrong form gives EINVAL,
 * and a well-formed number outside the limits gives ERANGE with both limits in the message. The
 * pair versions cut the text at a separator and pass each half through the single-number parsers,
 * so the first bad half decides the error.
 */
#include "platform/foundation/StrictNumber.h"

#include "platform/foundation/DisplayText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace tov {

namespace {

Error notANumber(std::string_view text, const char* kind) { return Error::make(kPOSIXErrorDomain, EINVAL, DisplayText::quoted(text) + " is not " + kind); }

std::string decimalText(double value)
{
    char buffer[32];
    // The longest result, with a sign, 15 digits, a point and an exponent such as e-308, is 22
    // characters and fits the buffer. Fifteen digits print 0.1 as "0.1" and not as a long binary
    // approximation.
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

Error outOfRange(std::string_view text, const std::string& minimum, const std::string& maximum)
{
    return Error::make(kPOSIXErrorDomain, ERANGE, DisplayText::quoted(text) + " is out of range (" + minimum + " to " + maximum + ")");
}

// The text before and after the first separator; an error without one.
ErrorOr<std::pair<std::string_view, std::string_view>> split(std::string_view text, char separator, const char* kind)
{
    // Only the first separator splits: "640x360x2" gives "640" and "360x2", and the number parser
    // then refuses the second half.
    size_t at = text.find(separator);
    if (at == std::string_view::npos)
        return Error::make(kPOSIXErrorDomain, EINVAL, DisplayText::quoted(text) + " is not two " + kind + " joined by '" + separator + "'");
    return std::pair { text.substr(0, at), text.substr(at + 1) };
}

} // namespace

ErrorOr<int64_t> StrictNumber::parseInteger(std::string_view text, int64_t minimum, int64_t maximum)
{
    int64_t value = 0;
    const char* end = text.data() + text.size();
    // On overflow from_chars still moves stop past all the digits, so "99999999999999999999" is
    // reported as out of range, while the same digits followed by "x" are not a number.
    auto [stop, status] = std::from_chars(text.data(), end, value, 10);
    if (text.empty() || stop != end || (status != std::errc() && status != std::errc::result_out_of_range))
        return notANumber(text, "a whole number");
    if (status == std::errc::result_out_of_range || value < minimum || value > maximum)
        return outOfRange(text, std::to_string(minimum), std::to_string(maximum));
    return value;
}

ErrorOr<double> StrictNumber::parseDecimal(std::string_view text, double minimum, double maximum)
{
    double value = 0;
    const char* end = text.data() + text.size();
    auto [stop, status] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // from_chars accepts "inf" and "nan" as successes. NaN must be caught here because it compares
    // false with both limits and would pass the range test below.
    bool spelledInfinity = status == std::errc() && !std::isfinite(value);
    if (text.empty() || stop != end || (status != std::errc() && status != std::errc::result_out_of_range) || spelledInfinity)
        return notANumber(text, "a number");
    if (status == std::errc::result_out_of_range || value < minimum || value > maximum)
        return outOfRange(text, decimalText(minimum), decimalText(maximum));
    return value;
}

ErrorOr<std::pair<int64_t, int64_t>> StrictNumber::parseIntegerPair(std::string_view text, char separator, int64_t minimum, int64_t maximum)
{
    auto [first, second] = TRY(split(text, separator, "whole numbers"));
    int64_t a = TRY(parseInteger(first, minimum, maximum));
    int64_t b = TRY(parseInteger(second, minimum, maximum));
    return std::pair { a, b };
}

ErrorOr<std::pair<double, double>> StrictNumber::parseDecimalPair(std::string_view text, char separator, std::pair<double, double> firstRange,
    std::pair<double, double> secondRange)
{
    auto [first, second] = TRY(split(text, separator, "numbers"));
    double a = TRY(parseDecimal(first, firstRange.first, firstRange.second));
    double b = TRY(parseDecimal(second, secondRange.first, secondRange.second));
    return std::pair { a, b };
}

} // namespace tov
