// The video and image result screens under the banner the app shows by default: every
// button (the four batch buttons, the switch, the rows' buttons) stands clear of it and
// a tap at its centre reaches it, and the button area follows the banner when it goes
// and comes back.

#include "ImageScreenTestSupport.h"
#include "compression/screens/ZKBatchCompressEndEmslViewController.h"
#include "compression/screens/ZKBatchCompressImageEndViewController.h"
#include "frame/screen/tests/BannerCoverage.h"

#include <functional>

namespace {

using Models = ZKBatchCompressEndEmslViewController::Models;

class ResultScreensBannerTest : public imagetest::ImageScreenTest {
protected:
    static Models models()
    {
        Models made;
        for (int i = 0; i < 3; ++i) {
            auto model = handModel();
            model->afterRealFileSize = 4'000'000;
            made.push_back(model);
        }
        return made;
    }
    // Opens the screen with the network's banner, as the app shows it.
    std::shared_ptr<tov::BannerAdView> openWithBanner(const std::shared_ptr<ZKBatchCompressEndEmslViewController>& screen)
    {
        screen->setVideoAssetModels(models());
        auto banner = bannertest::serveNetworkBanner(*screen);
        push(screen);
        driver->runUntilAnimationsEnd(2);
        window->layoutIfNeeded();
        return banner;
    }
};

}

TEST_F(ResultScreensBannerTest, NoButtonOfEitherResultScreenLiesUnderTheBanner)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ZKBatchCompressEndEmslViewController>()> make;
    };
    const Case cases[] = {
        { "video-result", [] { return ZKBatchCompressEndEmslViewController::create(); } },
        { "image-result", [] { return ZKBatchCompressImageEndViewController::create(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = c.make();
        auto banner = openWithBanner(screen);
        ASSERT_TRUE(screen->bannerParentView());
        ASSERT_TRUE(banner->window()) << "the banner is on screen";
        bannertest::saveScreenshotIfAsked(*driver, std::string(c.name) + "-banner.png");
        EXPECT_EQ(bannertest::coveredControls(*driver, *screen->view(), *banner), std::vector<std::string> {});
        // The four batch buttons sit right on top of the banner, not higher.
        const tov::Rect bannerRect = driver->visibleRectOf(*banner);
        for (const auto& button : { screen->saveAllButton(), screen->moreButton(), screen->archiveButton(), screen->beforeDeleteButton() }) {
            EXPECT_TRUE(driver->isReachable(*button)) << bannertest::describe(*button);
            EXPECT_DOUBLE_EQ(driver->visibleRectOf(*button).maxY(), bannerRect.minY()) << bannertest::describe(*button);
        }

        // Without the banner the button area goes back down to the safe area.
        const double bottom = screen->view()->bounds().height() - screen->view()->safeAreaInsets().bottom;
        screen->tempRemoveBannerAd();
        window->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(screen->saveAllButton()->frame().maxY(), bottom);
        screen->fetchAndShowBannerAdIfNeeded();
        window->layoutIfNeeded();
        EXPECT_EQ(bannertest::coveredControls(*driver, *screen->view(), *banner), std::vector<std::string> {});
        navigation.reset();
        window->setRootViewController(nullptr);
        driver->runUntilIdle();
    }
}
