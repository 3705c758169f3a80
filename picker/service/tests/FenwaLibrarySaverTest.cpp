/*
 * Checks saving into the photo library and looking up the asset afterwards. Each test starts from
 * a newly opened library, calls FenwaLibrarySaver and examines the asset or error its completion
 * receives. The save tests run the main queue until the completion has come, while the retry test
 * moves the main loop's clock forward by hand.
 */
#include "picker/service/FenwaLibrarySaver.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/photos/tests/PhotosTestSupport.h"

#include <gtest/gtest.h>

namespace {

class SaverLibrary : public tov::test::PhotoLibraryTest {
protected:
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        openLibrary();
    }
    // Fetching with default options applies no filter, so this counts photos and videos alike.
    size_t assetCount() const
    {
        return tov::PhotoAsset::fetchAssetsWithOptions({}).count();
    }
};

TEST_F(SaverLibrary, ASavedVideoComesBackAsAVideoAssetWhereItWasTaken)
{
    const std::string path = folder + "/clip.mp4";
    tov::test::writeMovie(path, 64, 48, 10, 10);
    std::shared_ptr<const tov::PhotoAsset> saved;
    bool done = false;
    // The completion is expected on the main queue with either an asset or an error. The flag is
    // separate from the asset, so an answer with a null asset ends the wait too.
    FenwaLibrarySaver::saveVideo(path, tov::GeoLocation { -33.9, 18.4 }, [&](auto asset, const std::optional<tov::Error>& error) {
        EXPECT_TRUE(tov::DispatchQueue::main()->isCurrent());
        EXPECT_FALSE(error.has_value());
        saved = std::move(asset);
        done = true;
    });
    ASSERT_TRUE(tov::test::runMainUntil([&] { return done; }));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->mediaType, tov::AssetMediaType::Video);
    ASSERT_TRUE(saved->location.has_value());
    EXPECT_NEAR(saved->location->longitude, 18.4, 1e-6);
    // One asset exactly: the save must not add the video twice.
    EXPECT_EQ(assetCount(), 1u);
}

TEST_F(SaverLibrary, NoImageIsRefusedOnMainAndAddsNothing)
{
    std::optional<tov::Error> failure;
    bool done = false;
    FenwaLibrarySaver::savePhoto(nullptr, std::nullopt, [&](auto asset, const std::optional<tov::Error>& error) {
        EXPECT_TRUE(tov::DispatchQueue::main()->isCurrent());
        EXPECT_EQ(asset, nullptr);
        failure = error;
        done = true;
    });
    // Checked before the main queue runs. A caller may rely on its own code after the call
    // finishing before the completion starts, even when the input is refused straight away.
    EXPECT_FALSE(done) << "never answered on the caller's stack";
    ASSERT_TRUE(tov::test::runMainUntil([&] { return done; }));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->code, static_cast<int64_t>(tov::PhotosErrorCode::InvalidParameter));
    EXPECT_EQ(assetCount(), 0u);
}

TEST_F(SaverLibrary, AnAssetNeverListedIsLookedForAsOftenAsAllowedThenReportedMissing)
{
    struct Case {
        int retries;
    };
    // With 0 retries the failed first look is answered at once and the waiting loop is skipped.
    // With 3, the answer comes only after the third interval.
    for (const auto& testCase : { Case { 0 }, Case { 3 } }) {
        SCOPED_TRACE(testCase.retries);
        int answers = 0;
        std::shared_ptr<const tov::PhotoAsset> found;
        FenwaLibrarySaver::fetchAssetWithRetries("no-such-asset", testCase.retries, [&](auto asset, const std::optional<tov::Error>&) {
            found = std::move(asset);
            ++answers;
        });
        // Each retry waits one interval on the main loop's clock.
        for (int retry = 0; retry < testCase.retries; ++retry) {
            // Checked before each step of the clock, so with 3 retries there must be no answer
            // after 0, 1 or 2 intervals. An early one fails here, a late or repeated one at the
            // count below.
            EXPECT_EQ(answers, 0) << "answered after " << retry << " of the retries";
            tov::RunLoop::main().advance(FenwaLibrarySaver::kLookupInterval);
        }
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(found, nullptr);
    }
}

}
