#include "platform/media/AssetTrack.h"

namespace tov {

bool AssetTrack::hasMediaCharacteristicHDR() const
{
    if (formatDescriptions.empty())
        return false;
    const std::string& trc = formatDescriptions.front().transferFunction;
    return trc == kTransferFunctionSMPTE_ST_2084_PQ || trc == kTransferFunctionITU_R_2100_HLG;
}

} // namespace tov
