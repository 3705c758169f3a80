/*
 * Writes a small 64 by 48 movie for each quarter-turn rotation and checks, through
 * summarizeVideoRotation, the stored size, the rotation read back and the composition that turns
 * the frame upright. The passes share one temporary folder, which goes once the last one is done.
 */
#include "VideoRotationSummary.h"
#include "platform/photos/tests/PhotosTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

TEST(FenwaVideoRotation, ARotatedMovieGetsACompositionThatTurnsItUpright)
{
    const auto folder = tov::test::makeTemporaryFolder();
    for (int rotation : { 0, 90, 180, 270 }) {
        SCOPED_TRACE(rotation);
        const std::string path = folder + "/turned-" + std::to_string(rotation) + ".mp4";
        tov::test::writeMovie(path, 64, 48, 10, 5, {}, rotation);
        const auto summary = summarizeVideoRotation(path);
        // The natural size is the one before turning, so it stays 64 by 48 at every rotation.
        ASSERT_EQ(summary.naturalWidth, 64);
        ASSERT_EQ(summary.naturalHeight, 48);
        EXPECT_EQ(summary.degrees, rotation);
        if (rotation == 0) {
            EXPECT_EQ(summary.instructions, 0u) << "an upright movie needs no composition";
            continue;
        }
        // A quarter turn swaps the sides: 90 and 270 render 48 by 64, while 180 keeps 64 by 48.
        const bool quarter = rotation != 180;
        EXPECT_EQ(summary.renderWidth, quarter ? 48 : 64);
        EXPECT_EQ(summary.renderHeight, quarter ? 64 : 48);
        EXPECT_EQ(summary.instructions, 1u);
        EXPECT_NEAR(summary.frameDurationSeconds, 1.0 / 30, 1e-9);
        // The whole frame lands exactly on the render area.
        EXPECT_NEAR(summary.mappedX, 0, 1e-6);
        EXPECT_NEAR(summary.mappedY, 0, 1e-6);
        EXPECT_NEAR(summary.mappedWidth, summary.renderWidth, 1e-6);
        EXPECT_NEAR(summary.mappedHeight, summary.renderHeight, 1e-6);
    }
    std::filesystem::remove_all(folder);
}

}
