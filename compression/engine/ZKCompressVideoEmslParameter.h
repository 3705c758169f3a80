#pragma once

// One encoder setting the user can choose on the advanced page: the ready-made option
// strings, the source's own value, the recommendation, the current and the custom
// choice, and the flags that shape the choice list of the bottom sheets. The kinds
// (frame rate, bit rate, resolution, container) add bounds and their own loader.
// Main thread only; owned by the parameter set and shared with the pages that show it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZKCompressVideoEmslParameter {
public:
    virtual ~ZKCompressVideoEmslParameter() = default;

    // Spare slot: nothing sets or reads it.
    std::string internalValue;
    // Unit label of the kind ("fps", "kbps", empty for resolutions); stored only.
    std::string displayName;
    // Spare slot: nothing sets or reads it.
    int64_t priority { 0 };
    std::vector<std::string> supportOptions;
    std::string originalOption;
    // May be a custom value that is not one of supportOptions.
    std::string selectedOption;
    std::string customOption;
    // No value means no recommendation; the bit-rate loader keeps an existing one,
    // so callers that reload it clear this first.
    std::optional<std::string> recommendedValue;
    // The Original row is shown but cannot be chosen.
    bool disabledOriginalValue { false };
    // The choice list begins with an Original row.
    bool isContainOriginalValue { false };
    // The choice list has a Customize row (after the Original row when both show).
    bool isContainCustom { false };

protected:
    ZKCompressVideoEmslParameter() = default;
};
