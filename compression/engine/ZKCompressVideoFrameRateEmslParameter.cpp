/*
 * Fills the frame-rate choice with fixed values, so the source rate passed in is only stored and
 * changes neither the list nor the recommendation.
 */
#include "compression/engine/ZKCompressVideoFrameRateEmslParameter.h"

std::shared_ptr<ZKCompressVideoFrameRateEmslParameter> ZKCompressVideoFrameRateEmslParameter::create()
{
    return std::shared_ptr<ZKCompressVideoFrameRateEmslParameter>(new ZKCompressVideoFrameRateEmslParameter);
}

void ZKCompressVideoFrameRateEmslParameter::loadCommonRecommandValuesWith(const std::string& sourceFrameRate)
{
    displayName = "fps";
    supportOptions = { "24", "25", "30", "50", "60" };
    originalOption = sourceFrameRate;
    minValidateValue = 1;
    maxValidateValue = 120;
    // The parameter set also prices its bit-rate recommendation at this rate.
    recommendedValue = "25";
    selectedOption = *recommendedValue;
    isContainOriginalValue = false;
    isContainCustom = true;
}
