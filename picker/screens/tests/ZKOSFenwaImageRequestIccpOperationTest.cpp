/*
 * Runs image requests as operations on a queue, with a real photo library and a main-loop clock
 * that the tests move by hand. An operation delivers its picture first and counts as finished only
 * 0.1 s later, and the queue starts a waiting operation only when a running one has finished. One
 * test follows a single operation through that delay, the other uses it to hold three operations
 * in place and count them.
 */
#include "picker/screens/ZKOSFenwaImageRequestIccpOperation.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/photos/tests/PhotosTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The image service is a shared object, so it is discarded before the library opens and again
// before the base class tears the library down. Settings and references from one test then do not
// reach the next.
class ImageRequestOperation : public tov::test::PhotoLibraryTest {
protected:
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        ZKOSFenwaImageIccpManager::deallocManager();
        openLibrary();
    }
    void TearDown() override
    {
        ZKOSFenwaImageIccpManager::deallocManager();
        PhotoLibraryTest::TearDown();
    }
    std::shared_ptr<const tov::PhotoAsset> addPhoto(const std::string& name)
    {
        const auto identifier = createAsset(writeFixture(name, tov::test::makeJpeg(300, 200)));
        return tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier }).firstObject();
    }
};

TEST_F(ImageRequestOperation, TheFinalImageArrivesOnceOnMainAndTheOperationFinishesATenthOfASecondLater)
{
    auto asset = addPhoto("photo.jpg");
    int completions = 0;
    bool degradedSeen = false;
    bool onMain = false;
    auto operation = ZKOSFenwaImageRequestIccpOperation::initWithAssetCompletionProgressHandler(
        asset,
        [&](std::shared_ptr<tov::Image> photo, const tov::RequestInfo&, bool isDegraded) {
            ++completions;
            // The flag is accumulated rather than assigned, so a degraded picture would still be
            // noticed if a final one came after it.
            degradedSeen |= isDegraded;
            onMain = tov::isMainThread();
            EXPECT_NE(photo, nullptr);
        },
        {});
    auto queue = tov::OperationQueue::create("requests");
    queue->addOperation(operation);
    ASSERT_TRUE(tov::test::runMainUntil([&] { return completions > 0; }));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(degradedSeen);
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(operation->isFinished()) << "finished only 0.1 s after the image";
    EXPECT_FALSE(operation->hasReleasedItsState());

    // The two steps add up to 0.11 s and so enclose the 0.1 s mark: not finished at 0.09, finished
    // at 0.11.
    tov::RunLoop::main().advance(0.09);
    EXPECT_FALSE(operation->isFinished());
    tov::RunLoop::main().advance(0.02);
    EXPECT_TRUE(operation->isFinished());
    EXPECT_FALSE(operation->isExecuting());
    EXPECT_TRUE(operation->hasReleasedItsState()) << "neither the asset nor the blocks are kept";
    EXPECT_EQ(completions, 1);
}

TEST_F(ImageRequestOperation, AQueueOfThreeRunsAtMostThreeRequestsAtOnce)
{
    std::vector<std::shared_ptr<const tov::PhotoAsset>> assets;
    for (int i = 0; i < 5; ++i)
        assets.push_back(addPhoto("p" + std::to_string(i) + ".jpg"));
    auto queue = tov::OperationQueue::create("requests");
    queue->setMaxConcurrentOperationCount(3);
    int completions = 0;
    std::vector<std::shared_ptr<ZKOSFenwaImageRequestIccpOperation>> operations;
    for (const auto& asset : assets) {
        operations.push_back(ZKOSFenwaImageRequestIccpOperation::initWithAssetCompletionProgressHandler(
            asset, [&](auto, const auto&, bool) { ++completions; }, {}));
        queue->addOperation(operations.back());
    }
    // Without the clock moving, none finishes, so only three images can arrive.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return completions == 3; }));
    tov::RunLoop::main().runUntilIdle();
    EXPECT_EQ(completions, 3);
    // The three running operations finish and free their slots for the remaining two, which brings
    // the count from 3 to 5.
    tov::RunLoop::main().advance(0.1);
    ASSERT_TRUE(tov::test::runMainUntil([&] { return completions == 5; }));
    // The last two operations need their own tenth of a second before the queue is empty. Ending
    // earlier would leave operations whose callbacks refer to the local counter.
    tov::RunLoop::main().advance(0.1);
    ASSERT_TRUE(tov::test::runMainUntil([&] { return queue->operationCount() == 0; }));
}

}
