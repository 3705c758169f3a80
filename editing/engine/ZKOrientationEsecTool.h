#pragma once

// Classifies a video track's preferred transform into an orientation code (0 a
// quarter turn, 1 a half turn, 2 a quarter turn the other way, 3 upright, 99
// not supported) and computes the layer transforms that show the stored frame
// upright in a render area starting at (0, 0): plain, scaled with a crop offset
// moved to the origin, or scaled and moved. Class methods only; no state, any
// thread. The code and the plain upright transform are the re-encoding
// session's own, so both engines turn pictures alike.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetTrack.h"

#include <memory>

class ZKOrientationEsecTool {
public:
    static int videoOrientationWithAsset(const std::shared_ptr<tov::Asset>& asset);
    static int videoOrientationWithCompressVideoAssetTrack(const std::shared_ptr<tov::AssetTrack>& track);
    static tov::AffineTransform finalTransformForCompressVideoAssetTrack(const std::shared_ptr<tov::AssetTrack>& track);
    static tov::AffineTransform finalTransformForCompressVideoAsset(const std::shared_ptr<tov::Asset>& asset);
    // Upright, scaled by scale, with the upright point offset (scaled) moved to (0, 0).
    static tov::AffineTransform finalTransformForCompressVideoAssetTrackWithScaleWithCropOffset(const std::shared_ptr<tov::AssetTrack>& track, double scale,
        tov::Point offset);
    // Upright, scaled by scale, then moved by offset.
    static tov::AffineTransform finalTransformForCompressVideoAssetTrackWithScaleAndOffset(const std::shared_ptr<tov::AssetTrack>& track, double scale,
        tov::Point offset);
    // The upright transform for an orientation code (0, 1, 2; anything else the
    // identity) of a stored picture of naturalSize, with exact entries.
    static tov::AffineTransform uprightTransformForOrientationCode(int code, tov::Size naturalSize);
    static tov::AffineTransform reverseTransformForFrameWithCompressVideoAsset(const std::shared_ptr<tov::Asset>& asset);
};
