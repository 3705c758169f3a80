/*
 * Taps and drags a switch in a simulated window, checking its state and the changes it reports.
 * Changes by touch are recorded; those made by code must not be.
 */
#include "platform/ui/Switch.h"

#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace tov;

TEST(Switch, TapFlipsItAndDragDecidesWhereItIsLetGo)
{
    UITestDriver driver(Window::create(Rect(0, 0, 320, 480)));
    auto toggle = Switch::create(Rect(100, 100, 10, 10));
    EXPECT_EQ(toggle->frame().size, Switch::kSize) << "a switch keeps its own size";
    driver.window().addSubview(toggle);
    std::vector<bool> changes;
    toggle->addAction([&](Control& c) { changes.push_back(static_cast<Switch&>(c).isOn()); }, ControlEventValueChanged);

    driver.tap(driver.centerOf(*toggle));
    EXPECT_TRUE(toggle->isOn());
    driver.tap(driver.centerOf(*toggle));
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(changes, (std::vector<bool> { true, false }));

    // Dragging the thumb only part of the way back leaves it where it was.
    changes.clear();
    const Point left { 112, 115 };
    driver.drag(left, { left.x + 30, left.y }, 0.3, 6);
    EXPECT_TRUE(toggle->isOn());
    // The switch is on, so its thumb is at the right. A pull of 8 points is too short to turn it
    // off, and since the state ends as it began, no change is reported.
    driver.drag({ 140, 115 }, { 132, 115 }, 0.3, 6);
    EXPECT_TRUE(toggle->isOn()) << "less than half way back";
    EXPECT_EQ(changes, (std::vector<bool> { true }));

    // This really turns the switch off, so the count staying at 1 shows that the change went
    // unreported.
    toggle->setOn(false);
    EXPECT_EQ(changes.size(), 1u) << "changes made by code send nothing";
}
