/*
 * Checks the tool bar's six buttons, its enabling rules and its slide in and out of view. A new
 * bar starts hidden; updateButtonStates decides which tools can be used, and slide starts an
 * animation that finishes only when the driver's clock is advanced. Taps come back through the
 * callback given to create.
 */
#include "library/screens/ZKFileLibraryEoesToolBar.h"

#include "platform/ui/Button.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>
#include <vector>

using Tool = ZKFileLibraryEoesToolBar::Tool;

namespace {

constexpr Tool kAllTools[] = { Tool::Share, Tool::Move, Tool::Compress, Tool::Delete, Tool::Save, Tool::Copy };

}

TEST(ZKFileLibraryEoesToolBar, SixColumnsEachTellingItsToolWhenTapped)
{
    tov::UITestDriver driver;
    auto screen = tov::ViewController::create();
    driver.window().setRootViewController(screen);
    driver.runUntilIdle();
    std::vector<Tool> touched;
    auto bar = ZKFileLibraryEoesToolBar::create(360, [&](Tool tool) { touched.push_back(tool); });
    screen->view()->addSubview(bar);
    EXPECT_TRUE(bar->isHidden());
    // Both flags are set so that all six buttons are enabled and can take the taps below.
    bar->updateButtonStates(true, true);
    bar->slide(true, 360, 600);
    driver.advance(1);
    EXPECT_FALSE(bar->isHidden());
    for (size_t index = 0; index < std::size(kAllTools); ++index) {
        const auto& button = bar->button(kAllTools[index]);
        // A width of 360 shared by six tools gives columns of 60, so the third, Compress, starts
        // at 120.
        EXPECT_DOUBLE_EQ(button->frame().origin.x, 60.0 * static_cast<double>(index));
        driver.tap(*button);
    }
    EXPECT_EQ(touched, std::vector<Tool>(std::begin(kAllTools), std::end(kAllTools)));
}

TEST(ZKFileLibraryEoesToolBar, EveryToolNeedsASelectionAndSaveAlsoSomethingToSave)
{
    auto bar = ZKFileLibraryEoesToolBar::create(360, {});
    const struct {
        bool anySelected;
        bool canSave;
        bool others;
        bool save;
    } cases[] = { { false, false, false, false }, { false, true, false, false }, { true, false, true, false }, { true, true, true, true } };
    // canSave without a selection, the second case, still leaves Save disabled.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.anySelected) + std::to_string(c.canSave));
        bar->updateButtonStates(c.anySelected, c.canSave);
        for (Tool tool : kAllTools)
            EXPECT_EQ(bar->button(tool)->isEnabled(), tool == Tool::Save ? c.save : c.others);
    }
}

TEST(ZKFileLibraryEoesToolBar, ALaterSlideDecidesWhereTheBarEnds)
{
    tov::UITestDriver driver;
    auto screen = tov::ViewController::create();
    driver.window().setRootViewController(screen);
    driver.runUntilIdle();
    auto bar = ZKFileLibraryEoesToolBar::create(360, {});
    screen->view()->addSubview(bar);
    bar->slide(true, 360, 600);
    driver.advance(1);
    EXPECT_EQ(bar->frame(), (tov::Rect { 0, 540, 360, ZKFileLibraryEoesToolBar::kHeight }));
    bar->slide(false, 360, 600);
    // No time passes between these two calls, so the slide out is still running when this one
    // starts; its ending must not hide the bar.
    bar->slide(true, 360, 600);
    driver.advance(1);
    EXPECT_FALSE(bar->isHidden()) << "the slide out was overtaken";
    EXPECT_EQ(bar->frame().origin.y, 540);
    bar->slide(false, 360, 600);
    driver.advance(1);
    EXPECT_TRUE(bar->isHidden());
}
