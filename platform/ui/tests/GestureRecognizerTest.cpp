/*
 * Plays touches through UITestDriver into views that carry gesture recognisers, and checks who
 * recognises, when, and what the view itself still receives. Each test makes its own Screen, puts
 * a view in its 400 by 400 window, attaches recognisers whose actions count or copy values into
 * local variables, and then moves the fingers. Time passes only as the test tells the driver, so
 * waits for a second tap or a long press are checked by advancing to just before and just after
 * the limit. Actions capture locals by reference, so these must live as long as touches are sent.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/Application.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

// Records the touch phases it is sent.
class TouchLog : public View {
public:
    static std::shared_ptr<TouchLog> create(const Rect& frame) { return make<TouchLog>(frame); }
    // One entry per call, however many touches the set holds.
    std::vector<std::string> phases;
    void touchesBegan(const TouchSet&, const Event&) override { phases.push_back("began"); }
    void touchesMoved(const TouchSet&, const Event&) override { phases.push_back("moved"); }
    void touchesEnded(const TouchSet&, const Event&) override { phases.push_back("ended"); }
    void touchesCancelled(const TouchSet&, const Event&) override { phases.push_back("cancelled"); }

protected:
    friend class View;
    TouchLog() = default;
};

// Allows any pair of recognisers to run together; the pinch test uses it to lift the usual
// exclusion.
class Simultaneous : public GestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override { return true; }
};

// The member driver is built before the constructor body runs, so the reset comes when the driver
// and its window already exist. On the way out the order is mirrored: the body resets first, and
// the driver is destroyed after it.
struct Screen {
    Screen() { Application::shared().reset(); }
    ~Screen() { Application::shared().reset(); }
    UITestDriver driver { Window::create(Rect(0, 0, 400, 400)) };
};

}

TEST(GestureRecognizer, DoubleTapWinsAndTheSingleTapWaitsForItToFail)
{
    Screen s;
    auto view = View::create(Rect(0, 0, 400, 400));
    s.driver.window().addSubview(view);
    int singles = 0, doubles = 0;
    auto single = TapGestureRecognizer::create([&](GestureRecognizer&) { ++singles; });
    auto twice = TapGestureRecognizer::create([&](GestureRecognizer&) { ++doubles; });
    twice->numberOfTapsRequired = 2;
    // Must be in place before the first touch: without it the single tap would fire on the first
    // tap of a double tap.
    single->requireGestureRecognizerToFail(twice);
    view->addGestureRecognizer(single);
    view->addGestureRecognizer(twice);

    s.driver.doubleTap({ 100, 100 });
    // Lets the waiting time run out, so that the next tap starts a new sequence instead of joining
    // this one.
    s.driver.advance(1);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(singles, 0) << "the single tap failed because the double tap succeeded";

    s.driver.tap({ 100, 100 });
    EXPECT_EQ(singles, 0) << "the single tap waits while a second tap may still come";
    s.driver.advance(0.2);
    EXPECT_EQ(singles, 0);
    // Adds up to 0.4 s after the tap. The wait is still on at 0.2 s and over by now, which
    // brackets the time allowed for a second tap.
    s.driver.advance(0.2);
    EXPECT_EQ(singles, 1) << "it fires once the double tap gave up";
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(single->state(), GestureState::Possible) << "both are ready for the next gesture";
    EXPECT_EQ(twice->state(), GestureState::Possible);

    // Without the requirement, both fire on a double tap: the single tap on the first.
    auto other = TapGestureRecognizer::create([&](GestureRecognizer&) { ++singles; });
    view->removeGestureRecognizer(single.get());
    view->addGestureRecognizer(other);
    s.driver.doubleTap({ 100, 100 });
    s.driver.advance(1);
    EXPECT_EQ(doubles, 2);
    // Goes from 1 to 2: the new recogniser fires once over the two taps, and the removed one no
    // longer counts.
    EXPECT_EQ(singles, 2);
}

TEST(GestureRecognizer, AViewUnderANonInteractiveSiblingGetsTheTouch)
{
    Screen s;
    auto below = TouchLog::create(Rect(0, 0, 200, 200));
    auto cover = TouchLog::create(Rect(0, 0, 200, 200));
    cover->userInteractionEnabled = false;
    s.driver.window().addSubview(below);
    // Added last, so it lies on top of the other view, with the same frame. Only the switched-off
    // interaction lets the tap through.
    s.driver.window().addSubview(cover);
    s.driver.tap({ 50, 50 });
    EXPECT_EQ(below->phases, (std::vector<std::string> { "began", "ended" }));
    EXPECT_TRUE(cover->phases.empty());
}

TEST(GestureRecognizer, PanTranslationIsMeasuredInEachViewsCoordinates)
{
    Screen s;
    auto container = View::create(Rect(0, 0, 400, 400));
    auto scaled = View::create(Rect(100, 100, 100, 100));
    // One point inside this view now covers two in the container, so a drag of 40 container points
    // must read as 20 here.
    scaled->setTransform(AffineTransform::makeScale(2, 2));
    container->addSubview(scaled);
    s.driver.window().addSubview(container);
    Point inContainer, inScaled, velocity;
    std::vector<GestureState> states;
    // Each call overwrites the values, so after the drag they hold what the last call, the Ended
    // one, reported.
    auto pan = PanGestureRecognizer::create([&](GestureRecognizer& r) {
        auto& p = static_cast<PanGestureRecognizer&>(r);
        states.push_back(p.state());
        inContainer = p.translationInView(container.get());
        inScaled = p.translationInView(scaled.get());
        velocity = p.velocityInView(container.get());
    });
    scaled->addGestureRecognizer(pan);
    s.driver.drag({ 150, 150 }, { 190, 150 }, 0.4, 8);
    // The whole way from 150 to 190 counts, with nothing taken off for the part before the pan was
    // recognised.
    EXPECT_EQ(inContainer, (Point { 40, 0 }));
    EXPECT_EQ(inScaled, (Point { 20, 0 }));
    EXPECT_NEAR(velocity.x, 100, 1) << "40 points in 0.4 s";
    // Stops the test here if there are fewer entries, since states[1] below needs them.
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), GestureState::Began);
    EXPECT_EQ(states[1], GestureState::Changed);
    EXPECT_EQ(states.back(), GestureState::Ended);
}

TEST(GestureRecognizer, RecognitionCancelsTheViewsTouchesUnlessToldNotTo)
{
    Screen s;
    auto view = TouchLog::create(Rect(0, 0, 400, 400));
    s.driver.window().addSubview(view);
    auto pan = PanGestureRecognizer::create();
    view->addGestureRecognizer(pan);
    s.driver.drag({ 100, 100 }, { 200, 100 });
    ASSERT_GE(view->phases.size(), 2u);
    EXPECT_EQ(view->phases.front(), "began");
    EXPECT_EQ(view->phases.back(), "cancelled");
    // Exactly one cancel, and as the last entry: once the pan has taken over, the view hears no
    // more of this touch.
    EXPECT_EQ(std::count(view->phases.begin(), view->phases.end(), "cancelled"), 1);

    view->phases.clear();
    // The pan stays attached and may still recognise; only its effect on the view's touches is
    // switched off.
    pan->cancelsTouchesInView = false;
    s.driver.drag({ 100, 100 }, { 200, 100 });
    EXPECT_EQ(view->phases.back(), "ended") << "raw touches coexist with the recogniser";
}

TEST(GestureRecognizer, LongPressBeginsAfterItsDurationAndFailsWhenMoved)
{
    Screen s;
    auto view = View::create(Rect(0, 0, 400, 400));
    s.driver.window().addSubview(view);
    std::vector<GestureState> states;
    auto press = LongPressGestureRecognizer::create([&](GestureRecognizer& r) { states.push_back(r.state()); });
    view->addGestureRecognizer(press);
    auto touch = s.driver.touchDown({ 100, 100 });
    s.driver.advance(0.4);
    EXPECT_TRUE(states.empty());
    // Now 0.6 s after the press. Nothing had happened at 0.4 s, so the default duration lies
    // between the two.
    s.driver.advance(0.2);
    EXPECT_EQ(states, (std::vector<GestureState> { GestureState::Began }));
    s.driver.touchUp({ touch });
    EXPECT_EQ(states.back(), GestureState::Ended);

    states.clear();
    touch = s.driver.touchDown({ 100, 100 });
    // Moves 30 points sideways. The full second that follows is longer than the duration, so it
    // shows that the failure is final and not just a delay.
    s.driver.touchMove({ { touch, { 130, 100 } } });
    s.driver.advance(1);
    s.driver.touchUp({ touch });
    EXPECT_TRUE(states.empty()) << "moving too far before the time is up fails the press";
}

TEST(GestureRecognizer, PinchReportsCumulativeScaleAndVelocityAndMayRunWithAPan)
{
    Screen s;
    auto view = View::create(Rect(0, 0, 400, 400));
    s.driver.window().addSubview(view);
    // Written only by the pinch's action, so an old value that stays put later proves that the
    // pinch did not run.
    double scale = 0, velocity = 0;
    int pans = 0;
    auto pinch = PinchGestureRecognizer::create([&](GestureRecognizer& r) {
        scale = static_cast<PinchGestureRecognizer&>(r).scale();
        velocity = static_cast<PinchGestureRecognizer&>(r).velocity();
    });
    auto pan = PanGestureRecognizer::create([&](GestureRecognizer&) { ++pans; });
    view->addGestureRecognizer(pinch);
    view->addGestureRecognizer(pan);
    // Two fingers spreading around a fixed centre do not move the centroid: only the
    // pinch runs.
    s.driver.pinch({ 200, 200 }, 100, 200, 0.5, 10);
    // The fingers go from 100 to 200 points apart, which is a scale of 2. It grows by 1 in 0.5 s,
    // hence a velocity of 2 per second.
    EXPECT_DOUBLE_EQ(scale, 2.0);
    EXPECT_NEAR(velocity, 2.0, 0.01) << "scale per second over the last step";
    EXPECT_EQ(pans, 0);

    // A pan that begins first keeps the pinch out, unless the delegate allows both.
    auto a = s.driver.touchDown({ 150, 200 });
    auto b = s.driver.touchDown({ 250, 200 });
    // Both fingers move 20 to the right: the centroid goes from 200 to 220 but the distance stays
    // 100, so this is a pan and no pinch.
    s.driver.touchMove({ { a, { 170, 200 } }, { b, { 270, 200 } } });
    // The distance is now 300 - 140 = 160. A running pinch would report 1.6, but the value stays
    // at 2 from before.
    s.driver.touchMove({ { a, { 140, 200 } }, { b, { 300, 200 } } });
    s.driver.touchUp({ a, b });
    EXPECT_GT(pans, 0);
    EXPECT_DOUBLE_EQ(scale, 2.0) << "the pinch was prevented";

    // Held in a local variable, so the delegate lives through the touches below.
    auto both = std::make_shared<Simultaneous>();
    pinch->setDelegate(both);
    a = s.driver.touchDown({ 150, 200 });
    b = s.driver.touchDown({ 250, 200 });
    s.driver.touchMove({ { a, { 170, 200 } }, { b, { 270, 200 } } });
    s.driver.advance(0.1);
    s.driver.touchMove({ { a, { 140, 200 } }, { b, { 300, 200 } } });
    s.driver.touchUp({ a, b });
    // The same moves as before: the distance goes from 100 to 160, and this time the pinch reports
    // it next to the pan.
    EXPECT_DOUBLE_EQ(scale, 1.6);
}

TEST(GestureRecognizer, AnActionMayRemoveItsRecognizerWhileCalled)
{
    Screen s;
    auto view = View::create(Rect(0, 0, 400, 400));
    s.driver.window().addSubview(view);
    int calls = 0, laterCalls = 0;
    std::shared_ptr<TapGestureRecognizer> tap = TapGestureRecognizer::create();
    tap->addAction([&](GestureRecognizer& r) {
        ++calls;
        // Detaches the recogniser in the middle of its own round of actions. The variable tap
        // still owns it, so the object outlives the removal.
        r.view()->removeGestureRecognizer(&r);
    });
    tap->addAction([&](GestureRecognizer&) { ++laterCalls; });
    view->addGestureRecognizer(tap);
    s.driver.tap({ 10, 10 });
    // No recogniser is attached any more, so this tap must leave both counters at 1.
    s.driver.tap({ 10, 10 });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(laterCalls, 1) << "actions of the same round still run";
    EXPECT_TRUE(view->gestureRecognizers().empty());
}
