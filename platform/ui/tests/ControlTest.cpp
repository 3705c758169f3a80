/*
 * Drives Control with simulated touches and with direct sends, and checks the order of the events
 * it reports and the states it passes through. The touch tests share one path: the control goes
 * into the driver's window, an EventLog subscribes to it, the driver presses, moves and lifts at
 * window points, and the logged names are compared with an exact list, so an extra event fails as
 * surely as a lost one. The last two tests need no window: they call sendActionsForControlEvents
 * themselves to see how the actions behave when the list changes during a send and when a target
 * dies.
 */
#include "platform/ui/Control.h"

#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

// Records every control event as a name, in sending order.
struct EventLog {
    std::vector<std::string> names;
    // The actions capture this, so the log must stay at its address and outlive the sends of the
    // control.
    void attach(Control& control)
    {
        const std::pair<ControlEvent, const char*> events[] = {
            { ControlEventTouchDown, "down" },
            { ControlEventTouchDownRepeat, "repeat" },
            { ControlEventTouchDragInside, "dragInside" },
            { ControlEventTouchDragOutside, "dragOutside" },
            { ControlEventTouchDragEnter, "enter" },
            { ControlEventTouchDragExit, "exit" },
            { ControlEventTouchUpInside, "upInside" },
            { ControlEventTouchUpOutside, "upOutside" },
            { ControlEventTouchCancel, "cancel" },
        };
        for (auto [event, name] : events) {
            // Structured bindings cannot be captured by a lambda before C++20, so the name is
            // first copied into a plain variable, and each action then owns its string.
            std::string n = name;
            // An action is told only the control, not the event, so each event gets an action of
            // its own that knows its name.
            control.addAction([this, n](Control&) { names.push_back(n); }, event);
        }
    }
};

// A view that counts the touches that reach it.
class TouchCounter : public View {
public:
    static std::shared_ptr<TouchCounter> create(const Rect& frame) { return make<TouchCounter>(frame); }
    void touchesBegan(const TouchSet&, const Event&) override { ++began; }
    void touchesEnded(const TouchSet&, const Event&) override { ++ended; }
    int began { 0 };
    int ended { 0 };

protected:
    // The constructor is protected; the friendship lets View's own code call it.
    friend class View;
    TouchCounter() = default;
};

}

TEST(Control, TapSendsTouchDownThenTouchUpInsideAndHighlightsWhileDown)
{
    UITestDriver driver;
    auto control = Control::create(Rect(50, 50, 100, 44));
    driver.window().addSubview(control);
    EventLog log;
    log.attach(*control);
    // The frame spans x 50 to 150 and y 50 to 94, so this point is inside.
    auto touch = driver.touchDown({ 100, 70 });
    EXPECT_TRUE(control->isHighlighted());
    EXPECT_TRUE(control->isTracking());
    EXPECT_EQ(control->state(), ControlStateHighlighted);
    driver.touchUp({ touch });
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_EQ(log.names, (std::vector<std::string> { "down", "upInside" }));
}

TEST(Control, DraggingBeyondTheMarginExitsAndLiftingThereIsTouchUpOutside)
{
    UITestDriver driver;
    auto control = Control::create(Rect(50, 50, 100, 44));
    driver.window().addSubview(control);
    EventLog log;
    log.attach(*control);
    auto touch = driver.touchDown({ 100, 70 });
    driver.touchMove({ { touch, { 100, 150 } } }); // 56 points below: still inside the margin
    EXPECT_TRUE(control->isHighlighted());
    // The control ends at y = 50 + 44 = 94, so this point is 106 below it and beyond the margin.
    driver.touchMove({ { touch, { 100, 200 } } });
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_FALSE(control->isTouchInside());
    driver.touchMove({ { touch, { 100, 210 } } });
    driver.touchUp({ touch });
    // The first move gives "dragInside". The move that crosses the margin gives "dragOutside" and
    // then "exit", in that order; the next one, already outside, gives "dragOutside" alone.
    EXPECT_EQ(log.names,
        (std::vector<std::string> { "down", "dragInside", "dragOutside", "exit", "dragOutside", "upOutside" }));
}

TEST(Control, DisabledControlPassesTouchesToItsSuperview)
{
    UITestDriver driver;
    auto container = TouchCounter::create(Rect(0, 0, 300, 300));
    auto control = Control::create(Rect(50, 50, 100, 44));
    container->addSubview(control);
    driver.window().addSubview(container);
    EventLog log;
    log.attach(*control);
    control->setEnabled(false);
    EXPECT_EQ(control->state(), ControlStateDisabled);
    // The point lies in both views. With the control disabled, the container behind it must count
    // the touch.
    driver.tap({ 100, 70 });
    EXPECT_TRUE(log.names.empty());
    EXPECT_EQ(container->began, 1);
    EXPECT_EQ(container->ended, 1);

    control->setEnabled(true);
    driver.tap({ 100, 70 });
    EXPECT_EQ(log.names, (std::vector<std::string> { "down", "upInside" }));
    EXPECT_EQ(container->began, 1) << "an enabled control keeps its touches";
}

TEST(Control, DisablingWhileTrackingCancelsTheTracking)
{
    UITestDriver driver;
    auto control = Control::create(Rect(50, 50, 100, 44));
    driver.window().addSubview(control);
    EventLog log;
    log.attach(*control);
    auto touch = driver.touchDown({ 100, 70 });
    control->setEnabled(false);
    EXPECT_FALSE(control->isTracking());
    EXPECT_FALSE(control->isHighlighted());
    // The touch is lifted after tracking has ended, so neither "upInside" nor "cancel" may follow
    // the "down".
    driver.touchUp({ touch });
    EXPECT_EQ(log.names, (std::vector<std::string> { "down" }));
}

TEST(Control, ActionsMayRemoveActionsAndDropTheControlWhileCalled)
{
    auto control = Control::create(Rect(0, 0, 10, 10));
    std::vector<std::string> calls;
    // The first action needs this id before it exists, so it captures the variable by reference;
    // the id is filled in below, before the first send.
    uint64_t second = 0;
    control->addAction([&](Control& c) { calls.push_back("first"); c.removeAction(second); }, ControlEventValueChanged);
    second = control->addAction([&](Control&) { calls.push_back("second"); }, ControlEventValueChanged);
    control->addAction(
        [&](Control& c) {
            calls.push_back("third");
            c.addAction([&](Control&) { calls.push_back("added"); }, ControlEventValueChanged);
        },
        ControlEventValueChanged);
    control->sendActionsForControlEvents(ControlEventValueChanged);
    EXPECT_EQ(calls, (std::vector<std::string> { "first", "third" })) << "removed is skipped, added waits";
    calls.clear();
    // The first action now removes an id that is already gone, which must do no harm. The third
    // adds another action again, which waits in its turn, so "added" appears once.
    control->sendActionsForControlEvents(ControlEventValueChanged);
    EXPECT_EQ(calls, (std::vector<std::string> { "first", "third", "added" }));

    // The last reference goes away inside an action; the send finishes safely.
    auto doomed = Control::create();
    std::weak_ptr<Control> weak = doomed;
    int after = 0;
    // Capturing by reference matters: a copied pointer would let the control own itself and it
    // would never expire.
    doomed->addAction([&](Control&) { doomed.reset(); }, ControlEventTouchUpInside);
    doomed->addAction([&](Control&) { ++after; }, ControlEventTouchUpInside);
    doomed->sendActionsForControlEvents(ControlEventTouchUpInside);
    // The pointer doomed is empty by now, yet the action registered after the one that reset it
    // has still run.
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(weak.expired());
}

TEST(Control, TargetsAreHeldWeaklyAndEventsCanBeRemoved)
{
    struct Target {
        int hits { 0 };
        void hit(Control&) { ++hits; }
    };
    auto control = Control::create();
    auto target = std::make_shared<Target>();
    // One call registers the method for both events of the mask; removing one of them later must
    // leave the other in place.
    control->addTarget(target, &Target::hit, ControlEventValueChanged | ControlEventEditingChanged);
    control->sendActionsForControlEvents(ControlEventEditingChanged);
    EXPECT_EQ(target->hits, 1);
    EXPECT_EQ(control->allControlEvents(), ControlEventValueChanged | ControlEventEditingChanged);
    control->removeActionsForControlEvents(ControlEventEditingChanged);
    control->sendActionsForControlEvents(ControlEventEditingChanged);
    EXPECT_EQ(target->hits, 1);
    std::weak_ptr<Target> weak = target;
    target.reset();
    EXPECT_TRUE(weak.expired()) << "the control does not keep its target alive";
    // This event is still registered but its target is gone. No counter is left to read, so the
    // step only checks that the send returns.
    control->sendActionsForControlEvents(ControlEventValueChanged);
}
