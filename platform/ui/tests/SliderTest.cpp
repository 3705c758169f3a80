/*
 * Drags a slider's thumb through a simulated window and checks the values and the order of events,
 * then checks the thumb's geometry directly when a subclass narrows the track. Events collects
 * what the control sends.
 */
#include "platform/ui/Slider.h"

#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

// A slider whose track leaves 20 points free at each end, as a timeline's does.
class InsetSlider : public Slider {
public:
    static std::shared_ptr<InsetSlider> create(const Rect& frame) { return make<InsetSlider>(frame); }
    Rect trackRectForBounds(const Rect& b) const override { return Slider::trackRectForBounds(b).insetBy(20, 0); }

protected:
    friend class View;
    InsetSlider() = default;
};

// The actions capture this, so the object has to outlive the slider's use of them and stay at the
// same address. Assigning {} to it empties the lists but leaves attached actions working.
struct Events {
    std::vector<std::string> names;
    std::vector<float> values;
    void attach(Control& c)
    {
        c.addAction(
            [this](Control& s) {
                names.push_back("changed");
                values.push_back(static_cast<Slider&>(s).value());
            },
            ControlEventValueChanged);
        c.addAction([this](Control&) { names.push_back("upInside"); }, ControlEventTouchUpInside);
    }
};

}

TEST(Slider, DraggingTheThumbChangesTheValueWhileMovingThenTouchUpInside)
{
    UITestDriver driver(Window::create(Rect(0, 0, 320, 480)));
    auto slider = Slider::create(Rect(10, 100, 228, 31)); // 200 points of travel for a 28-point thumb
    slider->setMinimumValue(0);
    slider->setMaximumValue(10);
    driver.window().addSubview(slider);
    Events events;
    events.attach(*slider);

    const Point thumb = slider->convertPointToView(slider->thumbRectForBounds(slider->bounds(), slider->trackRectForBounds(slider->bounds()), 0).center(), &driver.window());
    // The range of 10 over 200 points makes 20 points one unit. Five moves of 20 points therefore
    // report 1, 2, 3, 4 and 5.
    driver.drag(thumb, { thumb.x + 100, thumb.y }, 0.3, 5);
    EXPECT_FLOAT_EQ(slider->value(), 5);
    ASSERT_EQ(events.values.size(), 5u) << "one change per move";
    EXPECT_FLOAT_EQ(events.values.front(), 1);
    EXPECT_EQ(events.names.back(), "upInside");

    // A touch on the track away from the thumb moves nothing.
    slider->removeActionsForControlEvents(ControlEventAllEvents);
    // The old actions have to be removed before attaching again, or each event would be recorded
    // twice.
    events = {};
    events.attach(*slider);
    // At value 5 the thumb covers x 110 to 138 in the window, so a touch at 220 is on the track
    // but well clear of it.
    driver.drag({ 220, 115 }, { 230, 115 }, 0.2, 4);
    EXPECT_FLOAT_EQ(slider->value(), 5);
    EXPECT_TRUE(events.values.empty());

    // Not continuous: one change at the end.
    slider->continuous = false;
    const Point now = slider->convertPointToView(slider->thumbRectForBounds(slider->bounds(), slider->trackRectForBounds(slider->bounds()), 5).center(), &driver.window());
    // Only 100 points of travel remain to the left, so a pull of 300 runs past the end.
    driver.drag(now, { now.x - 300, now.y }, 0.3, 5);
    EXPECT_FLOAT_EQ(slider->value(), 0) << "clamped at the minimum";
    EXPECT_EQ(events.values, (std::vector<float> { 0 }));
}

TEST(Slider, AnOverriddenTrackRectPlacesTheThumb)
{
    auto slider = InsetSlider::create(Rect(0, 0, 268, 31));
    slider->setValue(0.5f);
    const Rect track = slider->trackRectForBounds(slider->bounds());
    EXPECT_EQ(track.minX(), 20);
    const Rect thumb = slider->thumbRectForBounds(slider->bounds(), track, slider->value());
    // The track is 268 - 40 = 228 wide, leaving 200 of travel. Half of that puts the thumb's left
    // edge at 20 + 100 = 120 and its middle at 134.
    EXPECT_DOUBLE_EQ(thumb.midX(), 134);
    EXPECT_DOUBLE_EQ(slider->thumbRectForBounds(slider->bounds(), track, 0).minX(), 20);
    slider->setValue(7);
    EXPECT_FLOAT_EQ(slider->value(), 1) << "values stay within the range";
}
