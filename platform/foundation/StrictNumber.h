#pragma once

// Numbers read from outside text (command-line options, values typed by hand)
// strictly: the whole text is one decimal number inside the given range, or an
// error that says why, with the text quoted. "5M", " 5", "5 ", "+5", "0x10" and
// "360junk" are refused rather than read as far as they go. Stateless; any thread.

#include "platform/foundation/ErrorOr.h"

#include <cstdint>
#include <string_view>
#include <utility>

namespace tov {

class StrictNumber {
public:
    // A whole number: an optional '-' and decimal digits only.
    static ErrorOr<int64_t> parseInteger(std::string_view text, int64_t minimum, int64_t maximum);
    // A finite decimal number ("2", "-0.5", "1.5e3"); no infinities or NaN.
    static ErrorOr<double> parseDecimal(std::string_view text, double minimum, double maximum);
    // Two whole numbers joined by separator, as in "640x360", both in the range.
    static ErrorOr<std::pair<int64_t, int64_t>> parseIntegerPair(std::string_view text, char separator, int64_t minimum, int64_t maximum);
    // Two decimal numbers joined by separator, as in "1.5,3"; each with its own range.
    static ErrorOr<std::pair<double, double>> parseDecimalPair(std::string_view text, char separator, std::pair<double, double> firstRange,
        std::pair<double, double> secondRange);
};

} // namespace tov
