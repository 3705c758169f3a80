/*
 * Drives a spinner, a progress bar and a page control through a UITestDriver that holds their
 * window. The driver advances the clock, sends taps and takes screenshots, so the tests wait for
 * no real time. Each view is added to the driver's window before time passes or input is sent.
 */
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"

#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace tov;

TEST(ActivityIndicatorView, TurnsOnTheMainLoopsClockAndHidesWhenStopped)
{
    UITestDriver driver(Window::create(Rect(0, 0, 320, 480)));
    auto spinner = ActivityIndicatorView::create(ActivityIndicatorViewStyle::Large);
    EXPECT_EQ(spinner->frame().size, (Size { 37, 37 }));
    driver.window().addSubview(spinner);
    // A new spinner has not started, so it is hidden from the beginning.
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    // Step 6 fits twelve steps a second: 0.501 x 12 is 6.012. The extra millisecond keeps the
    // clock clear of the exact boundary.
    driver.advance(0.5 + 0.001);
    EXPECT_EQ(spinner->currentStep(), 6);
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    driver.advance(1);
    EXPECT_EQ(spinner->currentStep(), 6);
    // Changing the setting on a spinner already stopped has to show it at once.
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
}

TEST(ProgressView, FillsItsShareOfTheTrackAndAnimatesOnRequest)
{
    UITestDriver driver(Window::create(Rect(0, 0, 200, 100)));
    driver.window().setBackgroundColor(Color::white());
    auto bar = ProgressView::create(ProgressViewStyle::Default, Rect(0, 50, 200, 4));
    bar->progressTintColor = Color::red();
    bar->trackTintColor = Color::blue();
    driver.window().addSubview(bar);
    bar->setProgress(1.5f);
    EXPECT_FLOAT_EQ(bar->progress(), 1);
    bar->setProgress(0.25f);
    // A quarter of 200 points fills up to x 50, so x 25 lies in the fill and x 100 in the track.
    // The bar covers y 50 to 54, and 52 is its middle.
    auto shot = driver.screenshot(1);
    ASSERT_FALSE(shot.isError());
    EXPECT_EQ(shot.value()->colorAt({ 25, 52 }), Color::red());
    EXPECT_EQ(shot.value()->colorAt({ 100, 52 }), Color::blue());

    // The fill's edge travels from x 50 to x 150. The checks ask only that it is past 75 and short
    // of 140 after an eighth of a second, without fixing the curve.
    bar->setProgress(0.75f, true);
    driver.advance(0.125);
    shot = driver.screenshot(1);
    ASSERT_FALSE(shot.isError());
    EXPECT_EQ(shot.value()->colorAt({ 75, 52 }), Color::red()) << "on its way";
    EXPECT_EQ(shot.value()->colorAt({ 140, 52 }), Color::blue()) << "not there yet";
}

TEST(PageControl, TapsOnEitherHalfMoveOnePage)
{
    UITestDriver driver(Window::create(Rect(0, 0, 320, 480)));
    auto pages = PageControl::create(Rect(0, 400, 320, 26));
    pages->setNumberOfPages(3);
    driver.window().addSubview(pages);
    std::vector<int64_t> changes;
    pages->addAction([&](Control& c) { changes.push_back(static_cast<PageControl&>(c).currentPage()); }, ControlEventValueChanged);
    // The first two taps on the right half go from page 0 to 1 and 2. The third finds no further
    // page and must send no event, so four taps give three entries.
    driver.tap({ 300, 410 });
    driver.tap({ 300, 410 });
    driver.tap({ 300, 410 });
    driver.tap({ 10, 410 });
    EXPECT_EQ(changes, (std::vector<int64_t> { 1, 2, 1 })) << "no page past the last";
    pages->hidesForSinglePage = true;
    // The current page is 1 here, which no longer exists with a single page, so it has to drop to
    // 0.
    pages->setNumberOfPages(1);
    EXPECT_TRUE(pages->isHidden());
    EXPECT_EQ(pages->currentPage(), 0);
}
