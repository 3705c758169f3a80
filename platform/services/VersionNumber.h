#pragma once

// Compares dotted version texts ("14.5", "1.10.2") number by number, as the store and
// the system compare them: missing parts count as 0 ("2" equals "2.0"), a part's
// leading digits are its number ("3b" counts as 3). Stateless and safe on any thread.

#include <string_view>

namespace tov {

class VersionNumber {
public:
    // -1, 0 or 1 as a is lower than, equal to or higher than b.
    static int compare(std::string_view a, std::string_view b);
};

} // namespace tov
