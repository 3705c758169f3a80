/*
 * Reads the quarter-turn rotation from the transform of a video's first track and builds a
 * composition that turns the picture upright. The composition builder asks for the track's degrees
 * first, and those are worked out from the four matrix entries alone; a result of 0 ends the work
 * with an empty composition. No state is kept between calls.
 */
#include "picker/service/internal/FenwaVideoRotation.h"

#include "platform/media/Asset.h"
#include "platform/media/AssetTrack.h"
#include "platform/media/MediaConstants.h"
#include "platform/media/VideoComposition.h"
#include "platform/media/VideoOrientation.h"

namespace FenwaVideoRotation {

int degreesForTransform(double a, double b, double c, double d)
{
    return tov::VideoOrientation::quarterTurnDegrees(tov::AffineTransform::make(a, b, c, d, 0, 0)).value_or(0);
}

int degreesOfFirstVideoTrack(tov::Asset& asset)
{
    const auto tracks = asset.tracksWithMediaType(tov::MediaType::Video);
    if (tracks.empty() || !tracks.front())
        return 0;
    const auto& t = tracks.front()->preferredTransform;
    return degreesForTransform(t.a, t.b, t.c, t.d);
}

tov::VideoComposition fixedCompositionWithAsset(const std::shared_ptr<tov::Asset>& asset)
{
    tov::VideoComposition composition;
    if (!asset)
        return composition;
    const int degrees = degreesOfFirstVideoTrack(*asset);
    if (degrees == 0)
        return composition;
    // Degrees other than 0 mean the list has a non-null first track, so front() needs no second
    // check.
    const auto track = asset->tracksWithMediaType(tov::MediaType::Video).front();
    // At 90 degrees a 1920 by 1080 track gives a render size of 1080 by 1920.
    composition.renderSize = tov::VideoOrientation::uprightSize(degrees, track->naturalSize);
    // Edited videos are rendered at 30 frames a second.
    composition.frameDuration = tov::MediaTime::make(1, 30);
    tov::VideoCompositionLayerInstruction layer;
    layer.trackID = track->trackID;
    layer.setTransformAtTime(tov::VideoOrientation::uprightTransform(degrees, track->naturalSize), tov::MediaTime::zero());
    tov::VideoCompositionInstruction instruction;
    instruction.timeRange = tov::TimeRange::make(tov::MediaTime::zero(), asset->duration());
    instruction.layerInstructions.push_back(layer);
    composition.instructions.push_back(instruction);
    return composition;
}

}
