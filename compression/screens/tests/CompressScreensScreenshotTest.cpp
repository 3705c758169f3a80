// The compress screen and the video result screen rendered headless, checked by the
// colours of a few regions. TOVANIQUE_PAGES_SCREENSHOT_DIR=FOLDER also writes the
// pictures, to look at.

#include "PageTestSupport.h"
#include "ScreenshotTestSupport.h"
#include "compression/screens/ZKBatchCompressEndEmslViewController.h"
#include "compression/screens/ZKCompressVideoEmslViewController.h"
#include "compression/screens/ZKPreviewEmslTableViewCell.h"
#include "frame/base/ZKColorConstructors.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/SystemColor.h"

using namespace pagetest;
using namespace screenshottest;

TEST_F(PageTest, TheCompressAndResultScreensShowTheirRowsTitlesAndButtons)
{
    tov::test::ClipSpec spec;
    spec.seconds = 1;
    auto first = importedModel("IMG_0201.mp4", spec);
    auto second = importedModel("IMG_0202.mp4", spec);
    auto screen = ZKCompressVideoEmslViewController::create();
    screen->setVideoAssetModels({ first, second });
    auto navigation = tov::NavigationController::create(tov::ViewController::create());
    window->setRootViewController(navigation);
    driver->runUntilIdle();
    navigation->pushViewController(screen, false);
    ASSERT_TRUE(waitFor([&] { return !screen->loadingView(); }));
    // The rows' thumbnails come from the library's queues.
    driver->advance(1);
    waitFor([&] { return false; }, 20);
    auto shot = shoot(*driver, "compress-screen");
    ASSERT_TRUE(shot);
    const tov::Color blue = ZKColorConstructors::colorWithHexRGB("#1A85FF");
    const auto& pages = *screen->pageViewController();
    const auto& underline = *pages.underlineView();
    EXPECT_TRUE(near(shot->colorAt(inside(underline, underline.bounds().midX(), 1)), blue));
    EXPECT_EQ(pages.titleButtons()[0]->currentTitleColor(), blue);
    EXPECT_EQ(pages.titleButtons()[1]->currentTitleColor(), ZKColorConstructors::colorWithHexRGB("#B2B2B2"));
    // Under the unselected title no underline.
    EXPECT_FALSE(near(shot->colorAt(inside(*pages.titleButtons()[1], pages.titleButtons()[1]->bounds().midX(), 45)), blue));
    auto row = screen->previewTableView()->cellForRowAtIndexPath({ 0, 0 });
    ASSERT_TRUE(row);
    // The row's thumbnail holds the clip's picture (not the blank placeholder).
    auto cell = std::dynamic_pointer_cast<ZKPreviewEmslTableViewCell>(row);
    ASSERT_TRUE(cell && cell->beforeImageView()->image());

    // The result screen of the two, with their files written by hand.
    for (const auto& model : { first, second }) {
        model->destFilePath = tov::test::makeClip("out-" + model->asset->localIdentifier.substr(0, 4) + ".mp4", spec);
        model->afterRealFileSize = 250'000;
    }
    auto result = ZKBatchCompressEndEmslViewController::create();
    result->setVideoAssetModels({ first, second });
    navigation->pushViewController(result, false);
    driver->runUntilIdle();
    driver->advance(1);
    waitFor([&] { return false; }, 20);
    auto resultShot = shoot(*driver, "result-screen");
    ASSERT_TRUE(resultShot);
    const auto& switchView = *result->autoSaveSwitch();
    // The switch is on: its track shows the system tint, not the background.
    EXPECT_FALSE(near(resultShot->colorAt(inside(switchView, 8, switchView.bounds().midY())), tov::SystemColor::systemBackground(), 0.02));
    EXPECT_TRUE(near(resultShot->colorAt(inside(*result->afterTitleLabel(), result->afterTitleLabel()->bounds().maxX() - 2, 2)),
        tov::SystemColor::systemBackground()));
    navigation->popToRootViewController(false);
    driver->runUntilIdle();
}
