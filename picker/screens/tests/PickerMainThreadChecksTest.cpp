// The picker's main-thread-only entry points, and those of the engine it drives,
// stop a call from a worker and say where to hop.

#include "compression/engine/ZKAssetModelCompressEocuUtil.h"
#include "compression/engine/ZKCompressVideoEmslFactory.h"
#include "picker/screens/FenwaImagePickerOptions.h"
#include "picker/screens/FenwaPhotoGridItems.h"
#include "picker/screens/FenwaPickerDoneCollector.h"
#include "picker/screens/ZKOSFenwaLocationIccpManager.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

// Overrides nothing; it exists only to be an argument that addObserver accepts.
class SilentObserver : public ZKAssetModelCompressEocuUtilObserver { };

TEST(PickerMainThreadChecksDeathTest, EntryPointsCalledFromAWorkerAbortWithWhereToHop)
{
    // In this style the child process runs the test binary afresh up to the death statement
    // instead of going on from a bare fork, which suits statements that start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto items = FenwaPhotoGridItems::create(nullptr);
    auto compressor = ZKAssetModelCompressEocuUtil::create();
    auto observer = std::make_shared<SilentObserver>();
    const struct {
        // The name the abort message carries, which can differ from the method called:
        // startLocation reports startUpdatingLocation, and addObserver reports its ZKObservable
        // base.
        const char* where;
        std::function<void()> call;
    } cases[] = {
        { "FenwaImagePickerOptions::setMaxImagesCount", [] { FenwaImagePickerOptions().setMaxImagesCount(3); } },
        { "FenwaPhotoGridItems::fetch", [&] { items->fetch(std::nullopt, false); } },
        { "FenwaPickerDoneCollector::placeFinalResult", [] { FenwaPickerDoneCollector({ nullptr }).placeFinalResult(0, nullptr, {}); } },
        { "ZKOSFenwaLocationIccpManager::startUpdatingLocation", [] { ZKOSFenwaLocationIccpManager::manager()->startLocation(); } },
        { "ZKAssetModelCompressEocuUtil::setTipPresenter", [&] { compressor->setTipPresenter(nullptr); } },
        { "ZKCompressVideoEmslFactory::initRecommendParameter", [] { ZKCompressVideoEmslFactory::create()->initRecommendParameter(); } },
        { "ZKObservable::addObserver", [&] { compressor->addObserver(observer); } },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.where);
        // The worker is started inside the death statement, so it runs and aborts in the child
        // process while this one goes on to the next case.
        EXPECT_DEATH(std::thread(entry.call).join(), std::string(entry.where) + " is main thread only and was called from another thread");
    }
    // On the main thread the same calls go through.
    compressor->addObserver(observer);
    // Exactly 1: the addObserver case above ran only in a child process and left nothing in this
    // compressor.
    EXPECT_EQ(compressor->observers().size(), 1u);
}

}
