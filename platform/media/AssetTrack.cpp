/*
 * Answers two questions about a track from its stored fields and, for compositions, its asset.
 */
#include "platform/media/AssetTrack.h"

#include "platform/media/Asset.h"

namespace tov {

bool AssetTrack::hasMediaCharacteristicHDR() const
{
    if (formatDescriptions.empty())
        return false;
    const std::string& trc = formatDescriptions.front().transferFunction;
    return trc == kTransferFunctionSMPTE_ST_2084_PQ || trc == kTransferFunctionITU_R_2100_HLG;
}

bool AssetTrack::hasMedia() const
{
    // A track whose asset is gone counts as having media, so its segments matter only while a
    // composition is alive.
    auto asset = this->asset.lock();
    if (!asset || !asset->isComposition())
        return true;
    for (const auto& segment : segments) {
        if (!segment.isEmpty())
            return true;
    }
    return false;
}

} // namespace tov
