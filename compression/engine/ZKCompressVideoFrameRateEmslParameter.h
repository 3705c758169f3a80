#pragma once

// The output frame-rate choice in whole frames per second ("25"). Its list offers no
// Original row, so the source value it is loaded with is never offered. Main thread
// only; owned by the parameter set.

#include "compression/engine/ZKCompressVideoEmslParameter.h"

class ZKCompressVideoFrameRateEmslParameter : public ZKCompressVideoEmslParameter {
public:
    static std::shared_ptr<ZKCompressVideoFrameRateEmslParameter> create();

    // Bounds of a custom frame rate.
    int64_t minValidateValue { 0 };
    int64_t maxValidateValue { 0 };

    // Rebuilds the options from scratch and selects the recommendation "25".
    void loadCommonRecommandValuesWith(const std::string& sourceFrameRate);
};
