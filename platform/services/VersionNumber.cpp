/*
 * Orders version texts by splitting both into numbers at the dots and comparing them pairwise from
 * the left; the first difference decides.
 */
#include "platform/services/VersionNumber.h"

#include <cstdint>
#include <vector>

namespace tov {

namespace {

std::vector<uint64_t> parts(std::string_view text)
{
    std::vector<uint64_t> numbers;
    size_t start = 0;
    // The bound includes the end of the text, so an empty text gives one part, 0, and "1." gives 1
    // and 0.
    while (start <= text.size()) {
        size_t end = text.find('.', start);
        if (end == std::string_view::npos)
            end = text.size();
        uint64_t number = 0;
        // Stops at the first non-digit: "5b2" counts as 5, "beta" as 0.
        for (size_t i = start; i < end && text[i] >= '0' && text[i] <= '9'; ++i) {
            // Saturate instead of wrapping: an absurdly long part still sorts high.
            if (number > (UINT64_MAX - 9) / 10)
                number = UINT64_MAX;
            else
                number = number * 10 + static_cast<uint64_t>(text[i] - '0');
        }
        numbers.push_back(number);
        start = end + 1;
    }
    return numbers;
}

} // namespace

int VersionNumber::compare(std::string_view a, std::string_view b)
{
    auto left = parts(a);
    auto right = parts(b);
    size_t count = std::max(left.size(), right.size());
    for (size_t i = 0; i < count; ++i) {
        // The shorter version is padded with zeros, so "1.2" is below "1.2.1".
        uint64_t l = i < left.size() ? left[i] : 0;
        uint64_t r = i < right.size() ? right[i] : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

} // namespace tov
