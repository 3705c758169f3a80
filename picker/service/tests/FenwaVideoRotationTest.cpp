/*
 * Checks how a movie's rotation is read from its track transform and undone for export. The first
 * test passes bare matrix values; the second writes real movies in four rotations, reads the
 * degrees back and examines the composition built for each one. It goes through
 * ZKOSFenwaImageIccpManager, so the rotation rules are tested together with the calls that use
 * them.
 */
#include "picker/service/internal/FenwaVideoRotation.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/media/AssetTrack.h"
#include "platform/photos/tests/PhotosTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The arguments are the matrix's a, b, c and d. Only the exact quarter turns count: the last row
// mirrors left to right without turning, and gives 0 like the identity.
TEST(FenwaVideoRotation, TheQuarterTurnTransformsGiveTheirDegrees)
{
    EXPECT_EQ(FenwaVideoRotation::degreesForTransform(0, 1, -1, 0), 90);
    EXPECT_EQ(FenwaVideoRotation::degreesForTransform(0, -1, 1, 0), 270);
    EXPECT_EQ(FenwaVideoRotation::degreesForTransform(-1, 0, 0, -1), 180);
    EXPECT_EQ(FenwaVideoRotation::degreesForTransform(1, 0, 0, 1), 0);
    EXPECT_EQ(FenwaVideoRotation::degreesForTransform(-1, 0, 0, 1), 0);
}

TEST(FenwaVideoRotation, ARotatedMovieGetsACompositionThatTurnsItUpright)
{
    const auto folder = tov::test::makeTemporaryFolder();
    for (int rotation : { 0, 90, 180, 270 }) {
        SCOPED_TRACE(rotation);
        const std::string path = folder + "/turned-" + std::to_string(rotation) + ".mp4";
        tov::test::writeMovie(path, 64, 48, 10, 5, {}, rotation);
        auto asset = tov::Asset::createWithURL(path);
        EXPECT_EQ(ZKOSFenwaImageIccpManager::degressFromVideoFileWithAsset(*asset), rotation);
        const auto composition = ZKOSFenwaImageIccpManager::fixedCompositionWithAsset(asset);
        // An upright movie has no instructions to index into, so the checks below must be skipped
        // for it.
        if (rotation == 0) {
            EXPECT_TRUE(composition.instructions.empty()) << "an upright movie needs no composition";
            continue;
        }
        // A quarter turn swaps the sides, 64 x 48 becoming 48 x 64, while a half turn keeps them.
        const bool quarter = rotation != 180;
        EXPECT_EQ(composition.renderSize, (tov::Size { quarter ? 48.0 : 64.0, quarter ? 64.0 : 48.0 }));
        // These two counts are asserted because the lines below index the first entry of each
        // list.
        ASSERT_EQ(composition.instructions.size(), 1u);
        ASSERT_EQ(composition.instructions[0].layerInstructions.size(), 1u);
        EXPECT_NEAR(composition.frameDuration.seconds(), 1.0 / 30, 1e-9);
        // The whole stored frame lands exactly on the render area.
        const auto transform = composition.instructions[0].layerInstructions[0].transformAtTime(tov::MediaTime::zero());
        // Turning alone is not enough: a quarter turn sends (x, y) to (-y, x), which puts the 64 x
        // 48 frame between -48 and 0 across. The transform must also shift it by 48, or the
        // picture would lie outside the render area.
        const auto mapped = transform.apply(tov::Rect(0, 0, 64, 48));
        EXPECT_NEAR(mapped.minX(), 0, 1e-6);
        EXPECT_NEAR(mapped.minY(), 0, 1e-6);
        EXPECT_NEAR(mapped.width(), composition.renderSize.width, 1e-6);
        EXPECT_NEAR(mapped.height(), composition.renderSize.height, 1e-6);
    }
    std::filesystem::remove_all(folder);
}

}
