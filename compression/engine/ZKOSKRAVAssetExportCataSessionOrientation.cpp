// ZKOSKRAVAssetExportCataSession's default video composition and the orientation rules
// it rests on (degrees, orientation codes, the upright transform), which forward to the
// media layer's VideoOrientation. Members of the session kept in a file of their own
// so that the export's threads read apart from its geometry; the class is declared in
// ZKOSKRAVAssetExportCataSession.h.

#include "compression/engine/ZKOSKRAVAssetExportCataSession.h"

#include "platform/media/MediaError.h"
#include "platform/media/VideoOrientation.h"

#include <cmath>

using namespace tov;

// MARK: - Default video composition

namespace {

std::shared_ptr<AssetTrack> firstVideoTrack(const std::shared_ptr<Asset>& asset)
{
    if (!asset)
        return nullptr;
    auto tracks = asset->tracksWithMediaType(MediaType::Video);
    return tracks.empty() ? nullptr : tracks.front();
}

VideoComposition singleLayerComposition(const std::shared_ptr<Asset>& asset, const AssetTrack& track, const AffineTransform& transform, Size renderSize)
{
    VideoComposition composition;
    composition.frameDuration = MediaTime::make(1, 30);
    composition.renderSize = renderSize;
    VideoCompositionInstruction instruction;
    instruction.timeRange = TimeRange::make(MediaTime::zero(), asset->duration());
    VideoCompositionLayerInstruction layer;
    layer.trackID = track.trackID;
    layer.setTransformAtTime(transform, MediaTime::zero());
    instruction.layerInstructions.push_back(std::move(layer));
    composition.instructions.push_back(std::move(instruction));
    return composition;
}

} // namespace

ErrorOr<VideoComposition> ZKOSKRAVAssetExportCataSession::buildDefaultVideoComposition() const
{
    VideoComposition composition = TRY(fixedCompositionWithAsset(m_asset));
    float rate = 0;
    if (videoSettings)
        rate = outputFrameRate;
    else if (auto track = firstVideoTrack(m_asset))
        rate = track->nominalFrameRate;
    if (!(rate > 0))
        rate = 30;
    // Whole frames per second only: 29.97 gives 1/29.
    composition.frameDuration = MediaTime::make(1, std::max(1, int32_t(rate)));
    return composition;
}

ErrorOr<VideoComposition> ZKOSKRAVAssetExportCataSession::fixedCompositionWithAsset(const std::shared_ptr<Asset>& asset) const
{
    auto track = firstVideoTrack(asset);
    if (!track)
        return makeMediaError(kMediaErrorInvalidVideoComposition, "The asset has no video track to compose");
    double w = track->naturalSize.width;
    double h = track->naturalSize.height;

    if (int degrees = degressFromVideoFileWithAsset(asset); degrees != 0)
        return singleLayerComposition(asset, *track, VideoOrientation::uprightTransform(degrees, track->naturalSize), VideoOrientation::uprightSize(degrees, track->naturalSize));

    // Fit branch: the writer stretches the render size to W × H by the factors m and
    // n; scaling the picture by s/m and s/n here makes it scale by s both ways there,
    // centred, with black bands where the aspect ratios differ.
    float W = videoSettings ? float(videoSettings->width) : 0.f;
    float H = videoSettings ? float(videoSettings->height) : 0.f;
    if (!(W > 0) || !(H > 0))
        return makeMediaError(kMediaErrorUnsupportedOutputSettings, "The video settings need a width and a height to fit the picture into");
    int orientation = videoOrientationWithCompressVideoAssetTrack(track);
    bool quarterTurn = orientation == 0 || orientation == 2;
    float rw = float(quarterTurn ? h : w);
    float rh = float(quarterTurn ? w : h);
    AffineTransform F = finalTransformForCompressVideoAssetTrack(track);
    float m = W / rw;
    float n = H / rh;
    float s = std::min(m, n);
    AffineTransform L = AffineTransform::makeTranslation(((W - rw * s) * 0.5f) / m, ((H - rh * s) * 0.5f) / n).scale(s / m, s / n);
    return singleLayerComposition(asset, *track, F.concat(L), { rw, rh });
}

int ZKOSKRAVAssetExportCataSession::degressFromVideoFileWithAsset(const std::shared_ptr<Asset>& asset)
{
    auto track = firstVideoTrack(asset);
    if (!track)
        return 0;
    return VideoOrientation::quarterTurnDegrees(track->preferredTransform).value_or(0);
}

int ZKOSKRAVAssetExportCataSession::videoOrientationWithCompressVideoAssetTrack(const std::shared_ptr<AssetTrack>& track)
{
    if (!track)
        return 99;
    const AffineTransform& t = track->preferredTransform;
    switch (int(std::atan2(t.b, t.a) * 180.0 / M_PI)) {
    case 0:
        return 3;
    case 90:
        return 0;
    case 180:
        return 1;
    case -90:
        return 2;
    default:
        return 99;
    }
}

AffineTransform ZKOSKRAVAssetExportCataSession::finalTransformForCompressVideoAssetTrack(const std::shared_ptr<AssetTrack>& track)
{
    if (!track)
        return AffineTransform::identity();
    // Codes 0, 1 and 2 are the clockwise turns of 90, 180 and 270 degrees.
    switch (videoOrientationWithCompressVideoAssetTrack(track)) {
    case 0:
        return VideoOrientation::uprightTransform(90, track->naturalSize);
    case 1:
        return VideoOrientation::uprightTransform(180, track->naturalSize);
    case 2:
        return VideoOrientation::uprightTransform(270, track->naturalSize);
    default:
        return AffineTransform::identity();
    }
}
