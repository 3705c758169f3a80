// The editing result screens with buttons at the bottom (the edit result screen and
// the split result screen) under the banner the app shows by default: every control
// stands clear of it and a tap at its centre reaches it.

#include "EditScreensTestSupport.h"

#include "editing/screens/ZKSaveVideoFileEserViewController.h"
#include "editing/screens/ZKSplitVideoEndDoesViewController.h"
#include "frame/screen/tests/BannerCoverage.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tov;
using namespace edittest;

namespace {

struct EditResultBannerTest : EditScreensTest {
    std::string clip;
    // A written result in Documents under the name.
    std::string writtenResult(const std::string& name)
    {
        if (clip.empty())
            clip = makeClip("result.mp4", 1);
        const auto path = documents() / name;
        std::filesystem::copy_file(clip, path, std::filesystem::copy_options::overwrite_existing);
        return path.string();
    }
    std::shared_ptr<ZKBaseViewController> editResult()
    {
        auto screen = ZKSaveVideoFileEserViewController::create();
        screen->setVideoFilePath(writtenResult("clip.mp4"));
        return screen;
    }
    // More segments than the list shows at once, so that the last ones meet the bottom bar.
    std::shared_ptr<ZKBaseViewController> splitResult()
    {
        auto screen = ZKSplitVideoEndDoesViewController::create();
        std::vector<std::shared_ptr<ZKAssetEmslModel>> models;
        for (int i = 1; i <= 9; ++i) {
            auto model = ZKAssetEmslModel::create();
            model->destFilePath = writtenResult("clip_" + std::to_string(i) + ".mp4");
            model->afterRealFileSize = std::filesystem::file_size(model->destFilePath);
            models.push_back(model);
        }
        screen->setZkAssetModels(models);
        return screen;
    }
};

}

TEST_F(EditResultBannerTest, NoControlOfTheEditingResultScreensLiesUnderTheBanner)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ZKBaseViewController>()> make;
    };
    const Case cases[] = {
        { "edit-result", [this] { return editResult(); } },
        { "split-result", [this] { return splitResult(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = c.make();
        // Pushed as the editing screens push it, over the flow's first screen.
        auto stack = present(ViewController::create());
        auto banner = bannertest::serveNetworkBanner(*screen);
        stack->pushViewController(screen, false);
        driver->runUntilAnimationsEnd(2);
        driver->window().layoutIfNeeded();
        ASSERT_TRUE(screen->bannerParentView());
        ASSERT_TRUE(banner->window()) << "the banner is on screen";
        bannertest::saveScreenshotIfAsked(*driver, std::string(c.name) + "-banner.png");
        EXPECT_EQ(bannertest::coveredControls(*driver, *screen->view(), *banner), std::vector<std::string> {});
        root->dismissViewController(false);
        driver->runUntilIdle();
    }
}
