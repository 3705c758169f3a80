/*
 * Reads the rotation from a video's first track and builds a composition that draws the video
 * upright. The track's matrix is matched to 90, 180 or 270 degrees, that number picks the
 * transform and the render size, and one layer instruction applies them over the whole length of
 * the asset.
 */
#include "picker/internal/FenwaVideoRotation.h"

#include "platform/media/Asset.h"
#include "platform/media/AssetTrack.h"
#include "platform/media/MediaConstants.h"
#include "platform/media/VideoComposition.h"

#include <numbers>

namespace FenwaVideoRotation {

// Entries are compared exactly, so a mirrored or slightly inexact matrix counts as 0.
int degreesForTransform(double a, double b, double c, double d)
{
    if (a == 0 && b == 1 && c == -1 && d == 0)
        return 90;
    if (a == 0 && b == -1 && c == 1 && d == 0)
        return 270;
    if (a == -1 && b == 0 && c == 0 && d == -1)
        return 180;
    return 0;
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
    // A null or unrotated asset gets the composition as constructed, with no instructions added.
    if (!asset)
        return composition;
    const int degrees = degreesOfFirstVideoTrack(*asset);
    if (degrees == 0)
        return composition;
    // A non-zero angle means that the first video track exists, so front() has something to
    // return.
    const auto track = asset->tracksWithMediaType(tov::MediaType::Video).front();
    const double width = track->naturalSize.width;
    const double height = track->naturalSize.height;
    tov::AffineTransform transform;
    // The turn carries the picture into negative coordinates and the translation brings it back
    // into the frame. A 1920 by 1080 track at 90 degrees is shifted by 1080 across and rendered at
    // 1080 by 1920; 180 keeps the size.
    if (degrees == 90) {
        transform = tov::AffineTransform::makeTranslation(height, 0).rotate(std::numbers::pi / 2);
        composition.renderSize = { height, width };
    } else if (degrees == 180) {
        transform = tov::AffineTransform::makeTranslation(width, height).rotate(std::numbers::pi);
        composition.renderSize = { width, height };
    } else {
        transform = tov::AffineTransform::makeTranslation(0, width).rotate(std::numbers::pi * 3 / 2);
        composition.renderSize = { height, width };
    }
    // Edited videos are rendered at 30 frames a second.
    composition.frameDuration = tov::MediaTime::make(1, 30);
    tov::VideoCompositionLayerInstruction layer;
    layer.trackID = track->trackID;
    layer.setTransformAtTime(transform, tov::MediaTime::zero());
    tov::VideoCompositionInstruction instruction;
    instruction.timeRange = tov::TimeRange::make(tov::MediaTime::zero(), asset->duration());
    instruction.layerInstructions.push_back(layer);
    composition.instructions.push_back(instruction);
    return composition;
}

}
