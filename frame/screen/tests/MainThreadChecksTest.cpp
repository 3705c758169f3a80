// The app's main-thread-only entry points stop a call from a worker, at every layer
// from the toolkit up to the hub, the models and the editing engine.

#include "editing/engine/ZKBasicCompositionEsecBuilder.h"
#include "editing/overlays/ZKCompositionEsecBuilderFactory.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "frame/screen/ZKScreenRouter.h"
#include "library/items/ZKFileEoesModel.h"
#include "library/screens/ZKJXFileEoesLibrary.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <fstream>
#include <gtest/gtest.h>
#include <thread>

TEST(MainThreadChecksDeathTest, AppEntryPointsCalledFromAWorkerAbortWithWhereToHop)
{
    // In this style each death test starts the test program again and runs this body afresh up to
    // its EXPECT_DEATH, instead of carrying on in a bare fork. The setup below therefore runs in
    // every child too and has to give the same result each time.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto hub = ZKSettingsConfig::shareInstance();
    auto parent = tov::View::create();
    auto child = tov::View::create();
    auto screen = tov::ViewController::create();
    const std::string path = ZKFileManagerPaths::pathInDocuments("clip.mp4");
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the model is made from its path.
    std::ofstream(path) << "x";
    auto item = ZKFileEoesModel::initWithFilePath(path);
    auto builder = ZKBasicCompositionEsecBuilder::initWithCompressVideoTimeline(std::make_shared<ZKTimelineEsec>());
    // The name serves twice: as the trace of a failing case and as the start of the message the
    // abort must print. It is matched as a regular expression, so a name with special characters
    // would need escaping.
    const struct {
        const char* where;
        std::function<void()> call;
    } cases[] = {
        { "ZKSettingsConfig::showTipViewWithMessage", [&] { hub->showTipViewWithMessage("Failed"); } },
        { "ZKSettingsConfig::topMostController", [&] { hub->topMostController(); } },
        { "ZKScreenRouter::screenForRoute", [] { ZKScreenRouter::shared().screenForRoute(ZKScreenRouter::Route::TrimVideo); } },
        { "View::addSubview", [&] { parent->addSubview(child); } },
        { "ViewController::view", [&] { screen->view(); } },
        { "ZKFileEoesModel::fileType", [&] { item->fileType(); } },
        { "ZKJXFileEoesLibrary::fetchListOfAllCompressVideoFileModelsInDirSortType",
            [] { ZKJXFileEoesLibrary::shareInstance()->fetchListOfAllCompressVideoFileModelsInDirSortType(ZKFileManagerPaths::pathInDocuments(), 0); } },
        { "ZKBasicCompositionEsecBuilder::buildCompressVideoComposition", [&] { builder->buildCompressVideoComposition(); } },
        { "ZKCompositionEsecBuilderFactory::builderCompressVideoForTimelineWithType",
            [] { ZKCompositionEsecBuilderFactory().builderCompressVideoForTimelineWithType(std::make_shared<ZKTimelineEsec>(), 4); } },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.where);
        // The worker starts inside the death statement, hence in the child process alone. The join
        // keeps the child waiting for the abort; a call that returned normally would let the
        // statement finish, and the case would fail as not having died.
        EXPECT_DEATH(std::thread(entry.call).join(), std::string(entry.where) + " is main thread only and was called from another thread");
    }
    // On the main thread the same calls go through.
    parent->addSubview(child);
    // The addSubview case above ran in a child process and left this process's views untouched, so
    // the superview seen here comes from the call just made.
    EXPECT_EQ(child->superview(), parent);
    EXPECT_EQ(item->fileType(), 4);
    EXPECT_TRUE(builder->buildCompressVideoComposition());
}
