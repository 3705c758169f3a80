/*
 * Flattens a movie's rotation into plain numbers: the asset opened from the path gives the degrees
 * and the natural size, then the fixing composition gives the render size and the first layer
 * transform, which is applied to the natural frame. A value that cannot be read keeps its default
 * of zero.
 */
#include "VideoRotationSummary.h"

#include "picker/internal/FenwaVideoRotation.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetTrack.h"
#include "platform/media/VideoComposition.h"

VideoRotationSummary summarizeVideoRotation(const std::string& path)
{
    VideoRotationSummary summary;
    auto asset = tov::Asset::createWithURL(path);
    summary.degrees = FenwaVideoRotation::degreesOfFirstVideoTrack(*asset);
    const auto tracks = asset->tracksWithMediaType(tov::MediaType::Video);
    // Without a video track there is no size to map, so only the degrees are filled in.
    if (tracks.empty())
        return summary;
    summary.naturalWidth = tracks.front()->naturalSize.width;
    summary.naturalHeight = tracks.front()->naturalSize.height;
    const auto composition = FenwaVideoRotation::fixedCompositionWithAsset(asset);
    summary.renderWidth = composition.renderSize.width;
    summary.renderHeight = composition.renderSize.height;
    summary.instructions = composition.instructions.size();
    if (composition.frameDuration.isNumeric())
        summary.frameDurationSeconds = composition.frameDuration.seconds();
    if (!composition.instructions.empty() && !composition.instructions.front().layerInstructions.empty()) {
        const auto transform = composition.instructions.front().layerInstructions.front().transformAtTime(tov::MediaTime::zero());
        // The transform may turn or shift the rectangle, so its size is taken from the outer
        // edges.
        const auto mapped = transform.apply(tov::Rect::make(0, 0, summary.naturalWidth, summary.naturalHeight));
        summary.mappedX = mapped.minX();
        summary.mappedY = mapped.minY();
        summary.mappedWidth = mapped.maxX() - mapped.minX();
        summary.mappedHeight = mapped.maxY() - mapped.minY();
    }
    return summary;
}
