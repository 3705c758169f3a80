// The "More Settings" sheet as the compression screens open it: presented with the
// custom style over a screen that stays visible; its height, entry, drags, the ways
// to close it, rotation, the store screen over it, and a screenshot.

#include "frame/hub/ZKSettingsConfig.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/WindowScene.h"
#include "settings/screens/tests/SettingsScreenFixture.h"
#include "settings/shared/ZKOSEncodingTypeInfoEmslViewController.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The screen under the sheet: a plain green view.
class Opener : public tov::ViewController {
public:
    // The constructor is private, which std::make_shared cannot reach, so the object is made with
    // new inside the class and wrapped at once.
    static std::shared_ptr<Opener> create() { return std::shared_ptr<Opener>(new Opener()); }
    void viewDidLoad() override { view()->setBackgroundColor(tov::Color::fromRGBA(0, 0.75, 0)); }

private:
    Opener() = default;
};

// googletest builds a new fixture for each test, so no sheet or driver is carried from one test
// into the next. Members are initialised in the order they are declared: the driver exists before
// the two controllers are made.
struct MoreSettingsSheet : ::testing::Test {
    std::unique_ptr<tov::UITestDriver> driver = std::make_unique<tov::UITestDriver>();
    std::shared_ptr<Opener> opener = Opener::create();
    std::shared_ptr<ZKOSEncodingTypeInfoEmslViewController> sheet = ZKOSEncodingTypeInfoEmslViewController::create();

    void SetUp() override
    {
        driver->window().setRootViewController(opener);
        driver->runUntilIdle();
    }
    // As the compression screens do: the custom style, animated, no completion.
    void present(const std::shared_ptr<tov::ViewController>& from)
    {
        // The style has to be set before the presentation starts. With the custom style the
        // opener's view stays in the window beneath, which the first test checks.
        sheet->modalPresentationStyle = tov::ModalPresentationStyle::Custom;
        from->presentViewController(sheet, true);
    }
    void settle() { driver->runUntilAnimationsEnd(3); }
    // Looks at the opener alone, so it answers for a sheet that the opener itself presented, not
    // for one presented from another screen on top of it.
    bool isOpen() const { return opener->presentedViewController() == sheet; }
    // The panel's rectangle in window coordinates, which is what converting to a null view gives.
    // A transform left over from a drag would show up here as a shifted rectangle.
    tov::Rect panel() { return sheet->mainStackView()->convertRectToView(sheet->mainStackView()->bounds(), nullptr); }
};

}

TEST_F(MoreSettingsSheet, ItShowsTwoHundredSixtyPointsAboveTheSafeAreaAndSpringsInOverADimmingLayer)
{
    present(opener);
    // The clock for the midway checks starts when the panel is unhidden, not at the call that
    // presents it. A tenth of a second later both animations must still be running.
    driver->runUntil([&] { return !sheet->mainStackView()->isHidden(); }, 1);
    EXPECT_DOUBLE_EQ(sheet->backgroundView()->alpha(), 1) << "the model value; the layer animates towards it";
    driver->advance(0.1);
    // The view's alpha already holds its final 1, so only the layer's presentation value can show
    // how far the fade has come.
    const double dimMidway = sheet->backgroundView()->layer()->presentationOpacity();
    EXPECT_GT(dimMidway, 0);
    EXPECT_LT(dimMidway, 1);
    EXPECT_GT(sheet->mainStackView()->layer()->presentationTransform().ty, 0) << "still below its place";
    settle();
    const double safeBottom = driver->window().safeAreaInsets().bottom;
    // The 260 points are the header's 50, the empty table's 0, the title's 150 and the strip's 60.
    // The bottom safe area is added below them, so the buttons stay clear of it.
    EXPECT_DOUBLE_EQ(panel().height(), 260 + safeBottom);
    EXPECT_DOUBLE_EQ(panel().maxY(), 844);
    EXPECT_DOUBLE_EQ(sheet->headerView()->frame().height(), 50);
    EXPECT_DOUBLE_EQ(sheet->tableView()->frame().height(), 0);
    EXPECT_DOUBLE_EQ(sheet->maxTableViewHeight(), 844 - 250);
    EXPECT_DOUBLE_EQ(sheet->titleLabel()->frame().height(), 150);
    EXPECT_DOUBLE_EQ(sheet->bottomView()->frame().height(), 60);
    // The strip: 16 in from the sides; the buttons half of it less 40, 10 below its top.
    const tov::Rect strip = sheet->bottomView()->convertRectToView(sheet->bottomView()->bounds(), nullptr);
    EXPECT_DOUBLE_EQ(strip.minX(), 16);
    EXPECT_DOUBLE_EQ(strip.maxY(), 844 - safeBottom);
    // The strip is 390 - 32 = 358 wide and its half is 179, so a button is 139 wide. The left one
    // runs from 20 to 159, ending 20 before the middle.
    EXPECT_EQ(sheet->leftButton()->frame(), tov::Rect(20, 10, (390 - 32) / 2.0 - 40, 40));
    // Mirrors the left button: it starts at 358 - 20 - 139 = 199 and ends at 338, 20 short of the
    // strip's right edge.
    EXPECT_EQ(sheet->rightButton()->frame(), tov::Rect(390 - 32 - 20 - ((390 - 32) / 2.0 - 40), 10, (390 - 32) / 2.0 - 40, 40));
    EXPECT_DOUBLE_EQ(sheet->titleLabel()->frame().maxY(), sheet->bottomView()->frame().minY());
    EXPECT_DOUBLE_EQ(sheet->backgroundView()->alpha(), 1);
    EXPECT_TRUE(opener->view()->window()) << "the opener stays visible beneath";
    // The header's top corners are rounded with radius 10, its bottom ones square.
    auto mask = std::dynamic_pointer_cast<tov::ShapeLayer>(sheet->headerView()->layer()->mask());
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->frame(), sheet->headerView()->bounds());
    // The probes tell round corners from square ones. A corner of radius 10 has its centre at (10,
    // 10), and (1, 1) is about 12.7 away from it, hence outside; the top middle and the bottom
    // left corner must be inside.
    EXPECT_TRUE(mask->path().contains({ 195, 1 }));
    EXPECT_FALSE(mask->path().contains({ 1, 1 }));
    EXPECT_FALSE(mask->path().contains({ 389, 1 }));
    EXPECT_TRUE(mask->path().contains({ 0.5, 49.5 }));
}

TEST_F(MoreSettingsSheet, DragsAndTapsCloseItOrLeaveItAsTheyShould)
{
    enum class Way { Cancel,
        Close,
        Dim,
        Caption,
        HalfDrag,
        ShortDrag,
        UpwardDrag };
    // One way of touching the sheet and whether it must be gone afterwards; the name goes into the
    // trace, so that a failure tells which case it belongs to.
    struct Case {
        const char* name;
        Way way;
        bool closes;
    };
    const Case cases[] = {
        { "Cancel", Way::Cancel, true },
        { "the close symbol", Way::Close, true },
        { "a tap on the dim", Way::Dim, true },
        { "the grey caption", Way::Caption, false },
        { "a drag by half the panel", Way::HalfDrag, true },
        { "a drag by less than half", Way::ShortDrag, false },
        { "an upward drag", Way::UpwardDrag, false },
    };
    // The cases share one opener, so each pass makes a new sheet and has to end with nothing
    // presented, or the next presentation would start from the wrong state.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sheet = ZKOSEncodingTypeInfoEmslViewController::create();
        present(opener);
        settle();
        // Taken at rest, before any touch: the drag distances are derived from its height, and a
        // sheet that stays open must return to exactly this rectangle.
        const tov::Rect before = panel();
        const tov::Point grip = driver->centerOf(*sheet->headerView()->title());
        switch (c.way) {
        case Way::Cancel:
            driver->tap(*sheet->leftButton());
            break;
        case Way::Close:
            driver->tap(*sheet->headerView()->doneButton());
            break;
        case Way::Dim:
            // Halfway between the top of the window and the panel's top edge, so the tap lands on
            // the dimming layer whatever the panel's height is.
            driver->tap({ 195, before.minY() / 2 });
            break;
        case Way::Caption:
            // The caption is reached through the header's cancelButton, yet a tap on it must not
            // close the sheet; closing is left to doneButton and the strip's left button.
            driver->tap(*sheet->headerView()->cancelButton());
            break;
        case Way::HalfDrag:
            // Two points past the half. On a panel 300 high the finger would move 152 points down,
            // and the short drag below 120.
            driver->drag(grip, { grip.x, grip.y + before.height() / 2 + 2 });
            break;
        case Way::ShortDrag:
            driver->drag(grip, { grip.x, grip.y + before.height() / 2 - 30 });
            break;
        case Way::UpwardDrag: {
            // The touch is driven by hand instead of with drag(), because the transform has to be
            // checked while the finger is still down: the panel must not follow it upwards at all.
            auto touch = driver->touchDown(grip);
            driver->touchMove({ { touch, { grip.x, grip.y - 120 } } });
            driver->advance(0.6);
            EXPECT_EQ(sheet->mainStackView()->transform(), tov::AffineTransform::identity());
            driver->touchUp({ touch });
            break;
        }
        }
        if (c.closes) {
            // The same exit as Cancel: the panel slides out while the dim fades.
            driver->advance(0.2);
            // The sheet stays the presented controller for as long as its exit runs, so a check
            // made right after the tap cannot tell closing from staying open; that is decided
            // after settle().
            EXPECT_TRUE(isOpen()) << "dismissed only when the exit has ended";
            EXPECT_LT(sheet->backgroundView()->layer()->presentationOpacity(), 1);
        }
        settle();
        EXPECT_EQ(isOpen(), !c.closes);
        if (!c.closes) {
            EXPECT_EQ(sheet->mainStackView()->transform(), tov::AffineTransform::identity());
            EXPECT_EQ(panel(), before);
            // A sheet that rightly stayed open is closed from code, so that this pass too ends
            // with a free opener.
            sheet->removeActionSheet();
            settle();
        }
        EXPECT_FALSE(opener->presentedViewController());
    }
}

TEST_F(MoreSettingsSheet, AfterARotationTheHeaderMaskMatchesItsNewBounds)
{
    present(opener);
    settle();
    driver->window().windowScene()->setInterfaceOrientation(tov::InterfaceOrientation::LandscapeLeft, true);
    settle();
    const tov::Rect bounds = sheet->view()->bounds();
    // Without this guard the checks below could pass on unchanged portrait bounds and prove
    // nothing about the rotation.
    ASSERT_GT(bounds.width(), bounds.height());
    auto mask = std::dynamic_pointer_cast<tov::ShapeLayer>(sheet->headerView()->layer()->mask());
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->frame(), sheet->headerView()->bounds());
    // The mask's frame and its path are separate values. A path still built for the old width
    // would cut the header off even though the frame matches.
    EXPECT_DOUBLE_EQ(mask->path().bounds().width(), bounds.width());
    EXPECT_DOUBLE_EQ(panel().maxY(), bounds.height());
    // The height limit has a floor of 120. At a height of 390 the limit is 140; the floor takes
    // over below 370.
    EXPECT_DOUBLE_EQ(sheet->maxTableViewHeight(), std::max(120.0, bounds.height() - 250));
}

TEST_F(MoreSettingsSheet, OKShowsTheStoreOverTheSheetAndClosingTheStoreLeavesTheSheetOpen)
{
    present(opener);
    settle();
    driver->tap(*sheet->rightButton());
    settle();
    // The store must be presented by the sheet, not by the opener, so that closing it uncovers the
    // sheet again.
    auto store = std::dynamic_pointer_cast<tov::StoreProductViewController>(sheet->presentedViewController());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->productIdentifier(), "1613840185");
    EXPECT_TRUE(isOpen());
    driver->advance(2);
    store->closeButtonClick();
    settle();
    EXPECT_FALSE(sheet->presentedViewController());
    EXPECT_TRUE(isOpen());
    EXPECT_FALSE(sheet->mainStackView()->isHidden());
    // Being open is not enough: the button must also be reachable by touch, with nothing of the
    // store left lying over it.
    EXPECT_TRUE(driver->isReachable(*sheet->leftButton()));
}

TEST_F(MoreSettingsSheet, OverAnotherCustomScreenClosingReturnsToThatScreenWhichStaysOpen)
{
    auto middle = Opener::create();
    middle->modalPresentationStyle = tov::ModalPresentationStyle::Custom;
    opener->presentViewController(middle, false);
    settle();
    present(middle);
    settle();
    // isOpen() cannot be used here, since the opener presents the middle screen and the middle
    // screen presents the sheet.
    ASSERT_EQ(middle->presentedViewController(), sheet);
    driver->tap(*sheet->leftButton());
    settle();
    EXPECT_FALSE(middle->presentedViewController());
    // Closing must take away one level only. A dismissal passed on to the opener would remove the
    // middle screen as well.
    EXPECT_EQ(opener->presentedViewController(), middle);
}

TEST_F(MoreSettingsSheet, AScreenshotShowsTheDimmedOpenerThePanelAndTheTwoButtons)
{
    present(opener);
    settle();
    auto shot = driver->screenshot(1);
    ASSERT_FALSE(shot.isError()) << shot.error().toString();
    // The picture is written only when the variable names a folder. The result is dropped on
    // purpose, so a failed write does not fail the test.
    if (const char* folder = std::getenv("TOVANIQUE_SCREENSHOT_DIR"))
        (void)shot.value()->writePNG(std::string(folder) + "/more-settings-sheet.png");
    // The opener's green of 0.75 keeps 1 - 0.6 = 0.4 of itself under the dimming layer: 0.75 * 0.4
    // = 0.3, the green expected above the panel.
    const tov::Rect top = panel();
    // Green under black at 0.6 above the panel.
    EXPECT_TRUE(settingstest::near(shot.value()->colorAt({ 195, top.minY() / 2 }), tov::Color::fromRGBA(0, 0.3, 0)));
    // The panel is white; the buttons purple and teal beside their titles.
    EXPECT_TRUE(settingstest::near(shot.value()->colorAt({ 8, top.minY() + 100 }), tov::Color::white()));
    const tov::Rect left = sheet->leftButton()->convertRectToView(sheet->leftButton()->bounds(), nullptr);
    const tov::Rect right = sheet->rightButton()->convertRectToView(sheet->rightButton()->bounds(), nullptr);
    // Sampled 8 points in from the button's left edge at mid-height, where the fill shows and the
    // title does not.
    EXPECT_TRUE(settingstest::near(shot.value()->colorAt({ left.minX() + 8, left.midY() }), tov::SystemColor::systemPurple()));
    EXPECT_TRUE(settingstest::near(shot.value()->colorAt({ right.minX() + 8, right.midY() }), tov::SystemColor::systemTeal()));
    // The close symbol's grey disc.
    const tov::Point close = sheet->headerView()->doneButton()->convertPointToView(
        sheet->headerView()->doneButton()->bounds().center(), nullptr);
    EXPECT_FALSE(settingstest::near(shot.value()->colorAt({ close.x - 10, close.y }), tov::Color::white(), 0.05));
}
