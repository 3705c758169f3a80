/*
 * Taps segments through a simulated window and records the value-changed events, to pin down when
 * a selection is reported and how it moves as segments come and go. One test covers the ordinary
 * control, the other the momentary kind.
 */
#include "platform/ui/SegmentedControl.h"

#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace tov;

TEST(SegmentedControl, TapSelectsASegmentOnceAndSkipsDisabledOnes)
{
    UITestDriver driver(Window::create(Rect(0, 0, 320, 480)));
    auto control = SegmentedControl::create({ "Name", "Date", "Size" }, Rect(10, 10, 300, 32));
    driver.window().addSubview(control);
    std::vector<int64_t> changes;
    control->addAction([&](Control& c) { changes.push_back(static_cast<SegmentedControl&>(c).selectedSegmentIndex()); },
        ControlEventValueChanged);
    EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    // The driver taps in window coordinates, while a segment's rectangle is in the control's,
    // which sits 10 points in from the window's corner.
    auto tapSegment = [&](int64_t i) {
        driver.tap(control->convertPointToView(control->rectForSegmentAtIndex(i).center(), &driver.window()));
    };
    tapSegment(2);
    tapSegment(2);
    tapSegment(0);
    control->setEnabledForSegmentAtIndex(false, 1);
    tapSegment(1);
    EXPECT_EQ(changes, (std::vector<int64_t> { 2, 0 })) << "the selected segment again and a disabled one send nothing";
    EXPECT_EQ(control->selectedSegmentIndex(), 0);

    control->insertSegmentWithTitleAtIndex("Kind", 0);
    // Name was selected at 0 and Kind pushes it to 1. Removing index 1 then takes away Name
    // itself, so no selection is left.
    EXPECT_EQ(control->selectedSegmentIndex(), 1) << "the selection follows its segment";
    control->removeSegmentAtIndex(1);
    EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    control->setSelectedSegmentIndex(2);
    EXPECT_EQ(changes.size(), 2u) << "setting by code sends nothing";
}

TEST(SegmentedControl, MomentarySegmentsKeepNoSelection)
{
    UITestDriver driver(Window::create(Rect(0, 0, 320, 480)));
    auto control = SegmentedControl::create({ "A", "B" }, Rect(0, 0, 200, 32));
    control->momentary = true;
    driver.window().addSubview(control);
    int changes = 0;
    control->addAction([&](Control&) { ++changes; }, ControlEventValueChanged);
    // Both taps hit the second segment. Each one counts, because no selection is kept that would
    // make the second a repeat.
    driver.tap({ 150, 16 });
    driver.tap({ 150, 16 });
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::kNoSegment);
}
