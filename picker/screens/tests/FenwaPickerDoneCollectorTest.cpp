/*
 * Checks the collector that gathers a Done's image results. Each result names its slot in the
 * selection, and the answer says whether to wait, deliver, report a failure or ignore it. Results
 * may come in another order than the selection's, and once the Done has completed or failed, later
 * ones are ignored. A separate flag governs when the sync alert is shown. Assets and images are
 * made in memory, so no library or request is involved.
 */
#include "picker/screens/FenwaPickerDoneCollector.h"

#include <gtest/gtest.h>

namespace {

using Outcome = FenwaPickerDoneCollector::Outcome;

std::shared_ptr<const tov::PhotoAsset> asset(const std::string& identifier)
{
    tov::AssetRecord record;
    record.localIdentifier = identifier;
    record.mediaType = tov::AssetMediaType::Image;
    return tov::PhotoAsset::create(record, {});
}

// One row of pixels at four bytes each, all 255. The tests compare image pointers, so the content
// does not matter.
std::shared_ptr<tov::Image> image(int width)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * 4, 255);
    return tov::Image::fromPixels(width, 1, pixels.data(), width * 4).releaseValue();
}

TEST(FenwaPickerDoneCollector, ResultsLandInSelectionOrderAndCompleteExactlyOnceAfterTheLastSlot)
{
    FenwaPickerDoneCollector collector({ asset("a"), asset("b"), asset("c") });
    auto a = image(1), b = image(2), c = image(3);
    tov::RequestInfo infoB;
    infoB.requestID = 22;
    // The third finishes first, then the first, then the second.
    EXPECT_EQ(collector.placeFinalResult(2, c, std::nullopt), Outcome::Waiting);
    EXPECT_EQ(collector.placeFinalResult(0, a, tov::RequestInfo {}), Outcome::Waiting);
    EXPECT_FALSE(collector.hasEnded());
    EXPECT_EQ(collector.placeFinalResult(1, b, infoB), Outcome::Complete);
    EXPECT_TRUE(collector.hasEnded());
    EXPECT_EQ(collector.photos(), (std::vector<std::shared_ptr<tov::Image>> { a, b, c }));
    ASSERT_EQ(collector.assets().size(), 3u);
    EXPECT_EQ(collector.assets()[1]->localIdentifier, "b");
    ASSERT_EQ(collector.infos().size(), 2u) << "only slots that came with an info have one";
    // Slots 0 and 1 brought an info and slot 2 did not, so index 1 still belongs to b. A gap in an
    // earlier slot would shift the infos against the photos.
    EXPECT_EQ(collector.infos()[1].requestID, 22);

    // A late or repeated result after delivery changes nothing.
    EXPECT_EQ(collector.placeFinalResult(1, image(9), std::nullopt), Outcome::Ignored);
    EXPECT_EQ(collector.photos()[1], b);
}

TEST(FenwaPickerDoneCollector, AResultWithoutAnImageFailsTheDoneAndLaterResultsAreIgnored)
{
    FenwaPickerDoneCollector collector({ asset("a"), asset("b") });
    EXPECT_EQ(collector.placeFinalResult(0, image(1), std::nullopt), Outcome::Waiting);
    EXPECT_EQ(collector.placeFinalResult(1, nullptr, std::nullopt), Outcome::Failed);
    EXPECT_EQ(collector.failedSlot(), 1u);
    // A good image does not revive a Done that has failed, and slot 7, beyond the two assets, is
    // ignored as well.
    EXPECT_EQ(collector.placeFinalResult(1, image(2), std::nullopt), Outcome::Ignored);
    EXPECT_EQ(collector.placeFinalResult(7, image(2), std::nullopt), Outcome::Ignored);
}

TEST(FenwaPickerDoneCollector, TheSyncAlertShowsOncePerDownloadAndItsFlagRisesAgainAtTheEnd)
{
    FenwaPickerDoneCollector collector({ asset("a") });
    EXPECT_TRUE(collector.alertFlag());
    // The second argument says whether the alert is already up. Showing it lowers the flag, so the
    // 0.75 report below shows none even though no alert is up by then. The report of 1.0 raises
    // the flag again without showing anything.
    EXPECT_TRUE(collector.progressShouldShowSyncAlert(0.25, false));
    EXPECT_FALSE(collector.alertFlag());
    // The alert is up: later reports do not show another.
    EXPECT_FALSE(collector.progressShouldShowSyncAlert(0.5, true));
    EXPECT_FALSE(collector.progressShouldShowSyncAlert(0.75, false)) << "the flag is down until a report reaches 1";
    EXPECT_FALSE(collector.progressShouldShowSyncAlert(1.0, true));
    EXPECT_TRUE(collector.alertFlag()) << "so the alert goes before delivery";
}

}
