/*
 * Checks how a video track's preferred transform becomes an orientation code and the transforms
 * that draw it upright, plain, cropped or scaled. Tracks are made in memory, without a media file.
 * One table gives each transform its code and some stored points with their upright places, and
 * the loop tests the scaled and offset forms against the plain upright one. Null input gives code
 * 99 or the identity.
 */
#include "editing/engine/ZKOrientationEsecTool.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tov;

namespace {

std::shared_ptr<AssetTrack> trackWith(AffineTransform transform, double w = 1920, double h = 1080)
{
    auto track = std::make_shared<AssetTrack>();
    track->mediaType = MediaType::Video;
    track->naturalSize = { w, h };
    track->preferredTransform = transform;
    return track;
}

// The transforms are floating point, so points are compared within a tiny tolerance instead of for
// equality.
void expectPoint(Point actual, Point expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

TEST(ZKOrientationEsecTool, CodesAndUprightTransformsFollowTheTrackTransform)
{
    const double w = 1920, h = 1080;
    double nearlyQuarter = 89.99 * M_PI / 180;
    struct Case {
        const char* name;
        AffineTransform preferred;
        int code;
        // Stored points and where the upright transform puts them.
        std::vector<std::pair<Point, Point>> maps;
    };
    const Case cases[] = {
        { "quarter turn", AffineTransform::make(0, 1, -1, 0, h, 0), 0, { { { w, 0 }, { h, w } }, { { 0, h }, { 0, 0 } } } },
        { "half turn", AffineTransform::make(-1, 0, 0, -1, w, h), 1, { { { 0, 0 }, { w, h } }, { { w, h }, { 0, 0 } } } },
        { "mirrored counts as a half turn", AffineTransform::make(-1, 0, 0, 1, w, 0), 1, { { { 0, 0 }, { w, h } } } },
        { "quarter turn the other way", AffineTransform::make(0, -1, 1, 0, 0, w), 2, { { { 0, 0 }, { 0, w } }, { { w, h }, { h, 0 } } } },
        { "upright", AffineTransform::identity(), 3, { { { w, h }, { w, h } } } },
        { "89.99 degrees truncates to 89", AffineTransform::make(std::cos(nearlyQuarter), std::sin(nearlyQuarter), -std::sin(nearlyQuarter), std::cos(nearlyQuarter), 0, 0),
            99, { { { w, h }, { w, h } } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto track = trackWith(c.preferred);
        EXPECT_EQ(ZKOrientationEsecTool::videoOrientationWithCompressVideoAssetTrack(track), c.code);
        // The upright transform follows the code and is not a copy of the track's own: the
        // mirrored track would itself send (0, 0) to (1920, 0), but as a half turn it goes to
        // (1920, 1080).
        AffineTransform upright = ZKOrientationEsecTool::finalTransformForCompressVideoAssetTrack(track);
        for (const auto& [stored, expected] : c.maps)
            expectPoint(upright.apply(stored), expected);
        if (c.code == 3 || c.code == 99) {
            EXPECT_TRUE(upright.isIdentity());
        }

        // Scale 1 and no offset: both scaled forms are the upright transform.
        for (const AffineTransform& t : { ZKOrientationEsecTool::finalTransformForCompressVideoAssetTrackWithScaleWithCropOffset(track, 1, { 0, 0 }),
                 ZKOrientationEsecTool::finalTransformForCompressVideoAssetTrackWithScaleAndOffset(track, 1, { 0, 0 }) }) {
            for (const auto& [stored, expected] : c.maps)
                expectPoint(t.apply(stored), expected);
        }
        // A crop offset moves the upright point (ox, oy) to the origin; scale and move stretch and shift.
        Point offset { 100, 40 };
        // The crop form subtracts the offset, the other scales first and then adds it unscaled.
        // For the quarter turn, stored (300, 200) stands upright at (880, 300), so the crop gives
        // (780, 260) and the half size (540, 190).
        AffineTransform crop = ZKOrientationEsecTool::finalTransformForCompressVideoAssetTrackWithScaleWithCropOffset(track, 1, offset);
        AffineTransform half = ZKOrientationEsecTool::finalTransformForCompressVideoAssetTrackWithScaleAndOffset(track, 0.5, offset);
        // An unrecognised angle keeps the identity even with a crop offset, so the shifted points
        // below do not apply to it.
        if (c.code == 99) {
            EXPECT_TRUE(crop.isIdentity());
            continue;
        }
        for (Point stored : { Point { 0, 0 }, Point { w, h }, Point { 300, 200 } }) {
            Point up = upright.apply(stored);
            expectPoint(crop.apply(stored), { up.x - offset.x, up.y - offset.y });
            expectPoint(half.apply(stored), { up.x * 0.5 + offset.x, up.y * 0.5 + offset.y });
        }
    }
    EXPECT_EQ(ZKOrientationEsecTool::videoOrientationWithCompressVideoAssetTrack(nullptr), 99);
    EXPECT_EQ(ZKOrientationEsecTool::videoOrientationWithAsset(nullptr), 99);
    EXPECT_TRUE(ZKOrientationEsecTool::finalTransformForCompressVideoAsset(nullptr).isIdentity());
}

} // namespace
