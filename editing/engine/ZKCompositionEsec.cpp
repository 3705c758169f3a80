/*
 * Turns a composition and an optional video composition into a player item or an export session,
 * the steps that subclasses share in their two make methods. An export first asks the media layer
 * which presets fit the tracks, picks one from that list and creates the session with it. The
 * methods are static and keep no state between calls.
 */
#include "editing/engine/ZKCompositionEsec.h"

#include "platform/foundation/MainThread.h"

#include <algorithm>

using namespace tov;

std::string ZKCompositionEsec::autoChooseCompatiblePresetNameFromPresets(const std::vector<std::string>& compatible)
{
    // The order of this array decides, not that of the list: a list of 1920x1080 and LowQuality
    // gives LowQuality.
    for (const char* preferred : { kAssetExportPresetHighestQuality, kAssetExportPresetMediumQuality, kAssetExportPresetLowQuality,
             kAssetExportPreset1920x1080, kAssetExportPreset640x480 }) {
        if (std::find(compatible.begin(), compatible.end(), preferred) != compatible.end())
            return preferred;
    }
    return compatible.empty() ? kAssetExportPreset640x480 : compatible.front();
}

std::string ZKCompositionEsec::compatiblePresetFor(const MutableComposition& composition)
{
    return autoChooseCompatiblePresetNameFromPresets(AssetExportSession::exportPresetsCompatibleWithAsset(composition.copy()));
}

std::shared_ptr<PlayerItem> ZKCompositionEsec::playerItemFor(const MutableComposition& composition, const std::optional<VideoComposition>& video)
{
    TOV_ASSERT_MAIN_THREAD("ZKCompositionEsec::playerItemFor");
    auto item = PlayerItem::create(composition.copy());
    item->videoComposition = video;
    return item;
}

std::shared_ptr<AssetExportSession> ZKCompositionEsec::exportSessionFor(const MutableComposition& composition, const std::optional<VideoComposition>& video,
    const std::optional<TimeRange>& range)
{
    TOV_ASSERT_MAIN_THREAD("ZKCompositionEsec::exportSessionFor");
    auto session = AssetExportSession::create(composition.copy(), compatiblePresetFor(composition));
    // The exporter turns this null into its error 1234.
    if (!session)
        return nullptr;
    if (range)
        session->timeRange = *range;
    session->videoComposition = video;
    return session;
}
