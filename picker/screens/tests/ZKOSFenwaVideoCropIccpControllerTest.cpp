/*
 * Trims a three-second clip from start to finish: the trim screen is presented over a picker, its
 * left handle is dragged, and Done exports a file that the delegate receives. The test is one
 * sequence, since the range expected after the drag follows from the full range checked before it.
 */
#include "picker/screens/ZKOSFenwaVideoCropIccpController.h"
#include "picker/screens/FenwaVideoEditView.h"
#include "picker/screens/tests/PickerSecondaryScreenFixture.h"
#include "platform/media/Asset.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <filesystem>

namespace {

using TrimScreen = picker_test::PickerSecondaryScreens;

TEST_F(TrimScreen, ExportsTheChosenSecondsAndReportsTheFileAfterBothScreensHaveGone)
{
    const std::string clip = folder + "/three.mp4";
    // Thirty frames at ten a second make the three seconds.
    tov::test::writeMovie(clip, 64, 48, 10, 30);
    auto model = modelFor(createAsset(clip, true));
    auto trim = ZKOSFenwaVideoCropIccpController::create();
    trim->model = model;
    trim->imagePickerVc = picker;
    trim->modalPresentationStyle = tov::ModalPresentationStyle::FullScreen;
    trim->modalTransitionStyle = tov::ModalTransitionStyle::CrossDissolve;
    picker->presentViewController(trim, false);
    driver.runUntilIdle();

    // Three seconds fit the maximum range: ten frames across the strip, all of it chosen.
    ASSERT_TRUE(waitFor([&] { return trim->videoImgArray().size() == 10; }));
    const double stripWidth = 390 - 2 * FenwaVideoEditView::kMargin;
    EXPECT_DOUBLE_EQ(trim->videoEditView()->allImgWidth(), stripWidth);
    EXPECT_EQ(trim->durationLabel()->text(), "Selected for 3 seconds");
    // Ten frames over three seconds are 0.3 seconds apart, so the one at index 5 is taken at 1.5.
    EXPECT_NEAR(trim->imageTimes()[5].seconds(), 1.5, 1e-3);

    // The left handle dragged one second to the right: the range is seconds 1 to 3.
    const tov::Rect strip = trim->videoEditView()->frame();
    const double y = strip.origin.y + strip.size.height / 2;
    // The full strip stands for three seconds, so a third of its width moves the start by one,
    // leaving 3 - 1 = 2 seconds.
    driver.drag({ 45, y }, { 45 + stripWidth / 3, y }, 0.3, 10);
    driver.runUntilIdle();
    EXPECT_EQ(trim->getCropVideoStartSecond(), 1);
    EXPECT_EQ(trim->getCropVideoDuration(), 2);
    EXPECT_EQ(trim->durationLabel()->text(), "Selected for 2 seconds");

    driver.tap(*trim->doneButton());
    ASSERT_TRUE(waitFor([&] { return delegate->calls == 1; }, 60));
    EXPECT_FALSE(delegate->pickerStillPresented);
    EXPECT_EQ(trim->presentingViewController(), nullptr);
    ASSERT_TRUE(delegate->path) << delegate->error.value_or("");
    EXPECT_TRUE(delegate->cover);
    ASSERT_TRUE(std::filesystem::exists(*delegate->path));
    const double seconds = tov::Asset::createWithURL(*delegate->path)->duration().seconds();
    // A frame lasts 0.1 seconds, so the tolerance lets the cut be one frame off.
    EXPECT_NEAR(seconds, 2.0, 0.15);
    std::filesystem::remove(*delegate->path);
}

}
