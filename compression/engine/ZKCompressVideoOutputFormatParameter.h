#pragma once

// The output container choice ("mp4", "mov" or "m4v"). Its recommendation is the
// default container the user stored in the settings. Main thread only; owned by the
// parameter set, and used alone by the default-export-format screen for its list.

#include "compression/engine/ZKCompressVideoEmslParameter.h"

class ZKCompressVideoOutputFormatParameter : public ZKCompressVideoEmslParameter {
public:
    static std::shared_ptr<ZKCompressVideoOutputFormatParameter> create();

    // The user-defaults key of the stored default container index.
    static constexpr const char* kDefaultExportFormatKey = "Key_Default_Export_Format";

    // Lists the three containers and selects the one at the stored index. Only the
    // settings screen writes the index (0, 1 or 2); any other stored value selects
    // the first container, so the choice is never empty.
    void loadRecommendedOutputFormatOptions();

    // The option that a stored index selects.
    static std::string optionForStoredIndex(int64_t index);
};
