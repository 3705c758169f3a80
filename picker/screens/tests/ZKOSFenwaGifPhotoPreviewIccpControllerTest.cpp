/*
 * Pushes the GIF preview onto a picker, waits for the animated picture and its size text, then
 * taps through the two ways of using the screen: hiding and showing the bars, and Done. Done is
 * followed to the delegate, which must receive the animated image and the same asset once the
 * picker has gone.
 */
#include "picker/screens/ZKOSFenwaGifPhotoPreviewIccpController.h"
#include "picker/screens/ZKOSFenwaPhotoPreviewIccpView.h"
#include "picker/screens/tests/PickerGifFixture.h"
#include "picker/screens/tests/PickerSecondaryScreenFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

using GifPreviewScreen = picker_test::PickerSecondaryScreens;

TEST_F(GifPreviewScreen, ShowsTheAnimatedGifAndDoneHandsItOverAfterTheDismissal)
{
    auto model = modelFor(createAsset(writeFixture("dance.gif", picker_test::makeAnimatedGif(6, { 10 }))));
    ASSERT_EQ(model->type, FenwaAssetModelMediaType::PhotoGif);
    auto gif = ZKOSFenwaGifPhotoPreviewIccpController::create();
    gif->model = model;
    picker->pushViewController(gif, false);
    driver.runUntilIdle();

    EXPECT_EQ(gif->title(), "GIF Preview");
    // Image and size text arrive asynchronously, so all conditions are awaited together. The
    // non-empty text also matters to the next check, as back() on an empty string is undefined.
    ASSERT_TRUE(waitFor([&] {
        auto image = gif->previewView()->imageView()->image();
        return image && image->isAnimated() && !gif->previewView()->isRequestingGIF() && !gif->byteLabel()->text().empty();
    }));
    EXPECT_EQ(gif->byteLabel()->text().back(), 'B');
    EXPECT_EQ(gif->doneButton()->currentTitle(), picker->doneBtnTitleStr);

    // A tap on the picture hides both bars; another brings them back.
    const tov::Point middle { 195, 300 };
    driver.tap(middle);
    driver.advance(0.5);
    EXPECT_TRUE(gif->toolBar()->isHidden());
    EXPECT_TRUE(picker->isNavigationBarHidden());
    driver.tap(middle);
    driver.advance(0.5);
    EXPECT_FALSE(gif->toolBar()->isHidden());

    driver.tap(*gif->doneButton());
    // The report follows the dismissal, so it has to be awaited; the recorded values mean nothing
    // before the call count reaches one.
    ASSERT_TRUE(waitFor([&] { return delegate->calls == 1; }));
    EXPECT_FALSE(delegate->pickerStillPresented) << "the picker is dismissed first";
    ASSERT_TRUE(delegate->gifImage);
    EXPECT_TRUE(delegate->gifImage->isAnimated());
    EXPECT_EQ(delegate->gifAsset, model->asset);
}

}
