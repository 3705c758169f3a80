/*
 * Shows progress HUDs, a toast and a custom alert over a test view and checks what the user sees,
 * what receives the taps and what is gone afterwards. The driver's clock moves only as the tests
 * advance it, so delays and fades can be examined just before and just after they end. Most setup
 * happens on the HUD once it is already showing, which means that mode, text and colour changes
 * must take effect on a visible HUD. Views are looked up by text or by type among the bezel's
 * subviews.
 */
#include "platform/ui/ProgressHUD.h"

#include "ControllerTestSupport.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/CustomAlertView.h"
#include "platform/ui/Toast.h"

#include <gtest/gtest.h>

using namespace tov;
using namespace tov::test;

namespace {

// Adds a white view the size of the screen, which serves as the host for HUDs and toasts.
class ProgressHUDTest : public ControllerTest {
protected:
    void SetUp() override
    {
        // Has to come first, because the driver used below belongs to the base fixture.
        ControllerTest::SetUp();
        screenView = View::create(Screen::main().bounds());
        screenView->setBackgroundColor(Color::white());
        driver->window().addSubview(screenView);
    }
    std::shared_ptr<View> screenView;
};

}

TEST_F(ProgressHUDTest, AHUDWithACancelButtonCallsTheActionAndBlocksTapsBeneathIt)
{
    auto under = Button::buttonWithType(ButtonType::System);
    // Spans x 20 to 220 and y 600 to 644, so its centre is (120, 622), the point tapped below.
    under->setFrame(Rect(20, 600, 200, 44));
    under->setTitle("Under", ControlStateNormal);
    int underTaps = 0, cancels = 0;
    under->addAction([&](Control&) { ++underTaps; }, ControlEventTouchUpInside);
    screenView->addSubview(under);

    auto hud = ProgressHUD::showHUDAddedTo(screenView, true);
    hud->setMode(ProgressHUDMode::DeterminateHorizontalBar);
    hud->label()->setText("Compressing");
    hud->button()->setTitle("Cancel", ControlStateNormal);
    hud->button()->addAction([&](Control&) { ++cancels; }, ControlEventTouchUpInside);
    // Lets the animated showing finish before anything is tapped.
    driver->advance(ProgressHUD::kAnimationDuration);

    auto cancel = driver->findByText("Cancel");
    ASSERT_NE(cancel, nullptr);
    driver->tap(*cancel);
    // Aimed at a point rather than at the button, so that whatever lies on top there gets the
    // touch.
    driver->tap(Point { 120, 622 });
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(underTaps, 0) << "the HUD covers the view and takes every touch";

    // Without animation the HUD stops taking touches at once, so the next tap needs no clock
    // advance.
    hud->hideAnimated(false);
    driver->tap(Point { 120, 622 });
    EXPECT_EQ(underTaps, 1) << "a hidden HUD lets touches through";
}

TEST_F(ProgressHUDTest, HidingAfterADelayRemovesTheHUDOnTheVirtualClock)
{
    auto hud = ProgressHUD::showHUDAddedTo(screenView, true);
    hud->setMode(ProgressHUDMode::Text);
    hud->detailsLabel()->setText("Saved to the album\non two lines");
    hud->removeFromSuperViewOnHide = true;
    int completions = 0;
    hud->completionBlock = [&] { ++completions; };
    // The delay runs first and the fade follows it, so the HUD leaves at 2.5 plus the animation
    // duration.
    hud->hideAnimatedAfterDelay(true, 2.5);

    driver->advance(2.4);
    EXPECT_EQ(hud->superview(), screenView);
    // At 2.4 the delay has 0.1 left, so the fade must not have begun; full opacity proves it,
    // where the superview alone would not.
    EXPECT_NEAR(hud->alpha(), 1, 1e-9);
    // The remaining 0.1 of the delay, the whole fade, and 0.01 more so that the check does not
    // fall exactly on the final moment.
    driver->advance(0.1 + ProgressHUD::kAnimationDuration + 0.01);
    EXPECT_EQ(hud->superview(), nullptr);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(ProgressHUD::HUDForView(*screenView), nullptr);
}

TEST_F(ProgressHUDTest, ASecondHUDReplacesTheFirstAtOnce)
{
    auto first = ProgressHUD::showHUDAddedTo(screenView, true);
    // Set before hiding, since this flag is what makes the hidden HUD leave its superview.
    first->removeFromSuperViewOnHide = true;
    first->label()->setText("Waiting");
    first->hideAnimated(false);
    auto second = ProgressHUD::showHUDAddedTo(screenView, true);
    EXPECT_EQ(first->superview(), nullptr) << "hidden without animation, it leaves at once";
    EXPECT_EQ(ProgressHUD::HUDForView(*screenView), second);

    // A delayed hide of the first one, already gone, never touches the second.
    EXPECT_TRUE(ProgressHUD::hideHUDForView(*screenView, false));
    EXPECT_EQ(second->superview(), nullptr);
    EXPECT_FALSE(ProgressHUD::hideHUDForView(*screenView, false));
}

TEST_F(ProgressHUDTest, EachModeShowsItsIndicatorAndTheHUDCanGoOnTheFirstWindow)
{
    // An empty indicator means that no progress indicator view may be in the bezel. That holds for
    // Indeterminate, which shows a spinner instead, and for Text, which shows neither.
    struct Case {
        ProgressHUDMode mode;
        std::optional<ProgressIndicatorStyle> indicator;
    };
    const std::vector<Case> cases {
        { ProgressHUDMode::Indeterminate, std::nullopt },
        { ProgressHUDMode::Determinate, ProgressIndicatorStyle::Pie },
        { ProgressHUDMode::AnnularDeterminate, ProgressIndicatorStyle::Ring },
        { ProgressHUDMode::DeterminateHorizontalBar, ProgressIndicatorStyle::Bar },
        { ProgressHUDMode::Text, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // A null host puts the HUD on the first window, here the driver's.
        auto hud = ProgressHUD::showHUDAddedTo(nullptr, false);
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(hud->superview().get(), &driver->window());
        hud->setMode(c.mode);
        // Deliberately beyond the full value of 1, so the indicator's progress read below shows
        // the clamping.
        hud->setProgress(1.5);
        hud->setContentColor(Color::red());
        // Forces the layout now, because this loop never runs the driver before it inspects the
        // bezel.
        hud->layoutIfNeeded();
        std::shared_ptr<ProgressHUDIndicatorView> found;
        // Searches by type among the bezel's direct subviews only; an indicator nested any deeper
        // would not be found.
        for (const auto& v : hud->bezelView()->subviews()) {
            if (auto i = std::dynamic_pointer_cast<ProgressHUDIndicatorView>(v))
                found = i;
        }
        EXPECT_EQ(found != nullptr, c.indicator.has_value());
        std::shared_ptr<ActivityIndicatorView> spinner;
        for (const auto& v : hud->bezelView()->subviews()) {
            if (auto s = std::dynamic_pointer_cast<ActivityIndicatorView>(v))
                spinner = s;
        }
        EXPECT_EQ(spinner != nullptr, c.mode == ProgressHUDMode::Indeterminate);
        if (spinner) {
            EXPECT_TRUE(spinner->isAnimating());
            EXPECT_EQ(spinner->color, Color::red());
        }
        if (found) {
            EXPECT_EQ(found->style(), *c.indicator);
            EXPECT_EQ(found->progress(), 1) << "progress is clamped";
            EXPECT_EQ(found->color(), Color::red());
        }
        // Taken off before the next round, so that HUDs do not pile up on the window.
        hud->removeFromSuperview();
    }
}

TEST_F(ProgressHUDTest, AToastShowsItsTextAndLeavesByItself)
{
    auto toast = Toast::show(screenView, "Success", 1.0);
    ASSERT_NE(toast, nullptr);
    // Halfway through the duration of 1.0 the text must be up; at 1.5 in total, half a second past
    // the duration, the toast must also have left its superview.
    driver->advance(0.5);
    EXPECT_NE(driver->findByText("Success"), nullptr);
    driver->advance(1.0);
    EXPECT_EQ(driver->findByText("Success"), nullptr);
    EXPECT_EQ(toast->superview(), nullptr);
}

TEST_F(ProgressHUDTest, ACustomAlertViewReportsButtonIndices)
{
    // Closes the dialog itself after recording the index, so the dialog's disappearance below
    // comes from a handled tap.
    class Recorder : public CustomAlertViewDelegate {
    public:
        std::vector<int> indices;
        void customAlertViewButtonTouchUpInside(CustomAlertView& view, int index) override
        {
            indices.push_back(index);
            view.close();
        }
    };
    auto recorder = std::make_shared<Recorder>();
    auto dialog = CustomAlertView::create();
    auto content = View::create(Rect(0, 0, 300, 240));
    dialog->setContainerView(content);
    dialog->buttonTitles = { "Cancel", "OK" };
    dialog->setDelegate(recorder);
    std::vector<int> blockIndices;
    dialog->onButtonTouchUpInside = [&](CustomAlertView&, int index) { blockIndices.push_back(index); };
    dialog->show();
    driver->advance(1);
    // The content is 300 by 240, so the dialog adds 50 to the height for the rest and nothing to
    // the width.
    EXPECT_EQ(dialog->dialogView()->frame().size, (Size { 300, 290 }));
    driver->tap(*dialog->buttonAtIndex(1));
    driver->advance(1);
    EXPECT_EQ(recorder->indices, (std::vector<int> { 1 }));
    // Delegate and block are both set, and one tap must reach each of them exactly once with the
    // index of "OK".
    EXPECT_EQ(blockIndices, (std::vector<int> { 1 }));
    EXPECT_EQ(dialog->superview(), nullptr);

    // Without a delegate or a block a button closes the dialog.
    auto plain = CustomAlertView::create();
    // No container view is set either, so this also covers a dialog with buttons alone.
    plain->buttonTitles = { "OK" };
    plain->show();
    driver->advance(1);
    driver->tap(*plain->buttonAtIndex(0));
    driver->advance(1);
    EXPECT_EQ(plain->superview(), nullptr);
}

TEST_F(ProgressHUDTest, TextsChangedWhileShownAreShownWholeAndTheBezelGrowsToHoldThem)
{
    auto hud = ProgressHUD::showHUDAddedTo(screenView, false);
    hud->setMode(ProgressHUDMode::AnnularDeterminate);
    hud->label()->setText("Compressing 1/1");
    hud->detailsLabel()->setText("Please wait");
    hud->button()->setTitle("Cancel", ControlStateNormal);
    driver->runUntilIdle();
    // The baseline with short texts; both longer texts are compared with it, not with each other.
    const Rect before = hud->bezelView()->frame();

    // Whole when it fits the label's frame at any number of lines, inside the bezel and the HUD.
    auto shownWhole = [&](const Label& label) {
        const Rect frame = label.frame();
        const Size needed = label.sizeThatFits({ frame.width(), 100000 });
        const Rect bezel = hud->bezelView()->bounds();
        return !label.isHidden() && needed.width <= frame.width() + 0.5 && needed.height <= frame.height() + 0.5 && bezel.contains(frame)
            && hud->bounds().contains(hud->bezelView()->frame());
    };
    // The long text has to stay last, because the wrapping check after the loop examines whatever
    // text was set last.
    const std::string cases[] = {
        "Keep the application in the foreground, 18.8%",
        "Keep the application in the foreground while the videos are compressed one after the other, or the run stops, 18.8%",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        hud->detailsLabel()->setText(text);
        driver->runUntilIdle();
        EXPECT_TRUE(shownWhole(*hud->detailsLabel())) << hud->detailsLabel()->frame().width() << "x" << hud->detailsLabel()->frame().height();
        // Width and height are added so that growth in either direction counts: from 200 by 150 to
        // 260 by 150 the sum rises from 350 to 410.
        EXPECT_GT(hud->bezelView()->frame().height() + hud->bezelView()->frame().width(), before.height() + before.width());
        // The label stays above the Cancel button.
        EXPECT_LE(hud->detailsLabel()->frame().maxY(), hud->button()->frame().minY());
    }
    // More than two line heights means that the text takes at least a third line.
    EXPECT_GT(hud->detailsLabel()->frame().height(), 2 * hud->detailsLabel()->font().lineHeight()) << "a long text wraps";

    // A title set only once shown appears too.
    hud->detailsLabel()->setText("");
    hud->label()->setText("");
    driver->runUntilIdle();
    hud->label()->setText("Exporting");
    driver->runUntilIdle();
    EXPECT_TRUE(shownWhole(*hud->label()));
}
