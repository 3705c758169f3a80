/*
 * Computes the matrices that turn a stored video frame upright, optionally scaled and shifted.
 * Each transform starts from an orientation code, which selects a rotation angle and the
 * translation that brings the rotated frame back to the origin; an unsupported code leads to the
 * identity. Classification and the plain upright transform are delegated to the export session
 * class, while the scaled, code-based and reverse variants are built here.
 */
#include "editing/engine/ZKOrientationEsecTool.h"

#include "compression/engine/ZKOSKRAVAssetExportCataSession.h"
#include "platform/foundation/Log.h"

#include <cmath>

using namespace tov;

namespace {

constexpr const char* kUnsupportedOrientationLine = "【该视频未发现设置支持的转向】";

std::shared_ptr<AssetTrack> firstVideoTrack(const std::shared_ptr<Asset>& asset)
{
    if (!asset)
        return nullptr;
    auto tracks = asset->tracksWithMediaType(MediaType::Video);
    return tracks.empty() ? nullptr : tracks.front();
}

void logOrientation(int code) { logLine(" --- 视频转向 -- " + std::to_string(code)); }

// Rotations built from π/2 leave entries like 6e-17 where the matrix means 0;
// exact entries let the compositor see a plain orientation fix.
AffineTransform exact(AffineTransform t)
{
    // The translation is left out because it holds real distances. The tight tolerance leaves true
    // scale factors such as 0.5625 untouched.
    for (double* entry : { &t.a, &t.b, &t.c, &t.d }) {
        double nearest = std::round(*entry);
        if (std::fabs(*entry - nearest) < 1e-9)
            *entry = nearest;
    }
    return t;
}

double angleOf(int code)
{
    switch (code) {
    case 0:
        return M_PI_2;
    case 1:
        return M_PI;
    case 2:
        return -M_PI_2;
    default:
        return 0;
    }
}

// The translation of the scaled upright picture for code: where the stored
// frame's rotated corner has to go so that the picture starts at (0, 0).
Point uprightTranslation(int code, double w, double h, double s)
{
    // Example for code 0: a 1920x1080 frame at scale 0.5, turned by 90 degrees, spans x from -540
    // to 0, so it moves right by h * s = 540.
    switch (code) {
    case 0:
        return { h * s, 0 };
    case 1:
        return { w * s, h * s };
    case 2:
        return { 0, w * s };
    default:
        return { 0, 0 };
    }
}

} // namespace

int ZKOrientationEsecTool::videoOrientationWithAsset(const std::shared_ptr<Asset>& asset)
{
    return videoOrientationWithCompressVideoAssetTrack(firstVideoTrack(asset));
}

int ZKOrientationEsecTool::videoOrientationWithCompressVideoAssetTrack(const std::shared_ptr<AssetTrack>& track)
{
    return ZKOSKRAVAssetExportCataSession::videoOrientationWithCompressVideoAssetTrack(track);
}

AffineTransform ZKOrientationEsecTool::finalTransformForCompressVideoAssetTrack(const std::shared_ptr<AssetTrack>& track)
{
    int code = videoOrientationWithCompressVideoAssetTrack(track);
    if (code == 99)
        return AffineTransform::identity();
    logOrientation(code);
    return ZKOSKRAVAssetExportCataSession::finalTransformForCompressVideoAssetTrack(track);
}

AffineTransform ZKOrientationEsecTool::finalTransformForCompressVideoAsset(const std::shared_ptr<Asset>& asset)
{
    auto track = firstVideoTrack(asset);
    if (!track)
        return AffineTransform::identity();
    int code = videoOrientationWithCompressVideoAssetTrack(track);
    logOrientation(code);
    if (code == 99) {
        // Unlike the track variant, this one also logs the unsupported case before returning the
        // identity.
        logLine(kUnsupportedOrientationLine);
        return AffineTransform::identity();
    }
    return ZKOSKRAVAssetExportCataSession::finalTransformForCompressVideoAssetTrack(track);
}

AffineTransform ZKOrientationEsecTool::finalTransformForCompressVideoAssetTrackWithScaleWithCropOffset(const std::shared_ptr<AssetTrack>& track, double scale,
    Point offset)
{
    int code = videoOrientationWithCompressVideoAssetTrack(track);
    if (code == 99)
        return AffineTransform::identity();
    logOrientation(code);
    Point move = uprightTranslation(code, track->naturalSize.width, track->naturalSize.height, scale);
    // The calls take effect on a point in reverse: scale, rotate, then translate. The offset is
    // given in upright, unscaled points and so is multiplied by scale: (100, 40) at 0.5 shifts the
    // picture by (-50, -20).
    return exact(AffineTransform::makeTranslation(move.x - offset.x * scale, move.y - offset.y * scale).rotate(angleOf(code)).scale(scale, scale));
}

AffineTransform ZKOrientationEsecTool::finalTransformForCompressVideoAssetTrackWithScaleAndOffset(const std::shared_ptr<AssetTrack>& track, double scale,
    Point offset)
{
    int code = videoOrientationWithCompressVideoAssetTrack(track);
    if (code == 99)
        return AffineTransform::identity();
    logOrientation(code);
    Point move = uprightTranslation(code, track->naturalSize.width, track->naturalSize.height, scale);
    AffineTransform upright = exact(AffineTransform::makeTranslation(move.x, move.y).rotate(angleOf(code)).scale(scale, scale));
    // The offset is appended last and not scaled, so it is measured in render area points. The
    // merge builder relies on this for centring.
    return upright.concat(AffineTransform::makeTranslation(offset.x, offset.y));
}

AffineTransform ZKOrientationEsecTool::uprightTransformForOrientationCode(int code, Size naturalSize)
{
    Point move = uprightTranslation(code, naturalSize.width, naturalSize.height, 1.0);
    // Codes other than 0, 1 and 2 get angle 0 and no move, which makes the identity.
    return exact(AffineTransform::makeTranslation(move.x, move.y).rotate(angleOf(code)));
}

AffineTransform ZKOrientationEsecTool::reverseTransformForFrameWithCompressVideoAsset(const std::shared_ptr<Asset>& asset)
{
    auto track = firstVideoTrack(asset);
    if (!track)
        return AffineTransform::identity();
    int code = videoOrientationWithCompressVideoAssetTrack(track);
    logOrientation(code);
    if (code == 99) {
        logLine(kUnsupportedOrientationLine);
        return AffineTransform::identity();
    }
    // Undoes just the rotation, with no translation: code 0 gives a turn of -90 degrees about the
    // origin, so the turned frame may extend to negative coordinates.
    return exact(AffineTransform::identity().rotate(-angleOf(code)));
}
