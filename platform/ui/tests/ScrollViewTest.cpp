/*
 * Plays touches through a test driver to scroll views in a window and checks offsets, zoom scales,
 * touch delivery and the order of delegate calls. Most tests build a Fixture, which joins a
 * driver, a scroll view and a delegate that records its calls. They drag or pinch, let simulated
 * time pass until the view settles, and then compare the result with worked-out values. Small view
 * subclasses log the raw touches they get or change which touches a drag may take.
 */
#include "platform/ui/ScrollView.h"

#include "platform/ui/Button.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace tov;

namespace {

// Records the delegate calls by name, with the offset and velocity of interest.
class RecordingDelegate : public ScrollViewDelegate {
public:
    std::vector<std::string> calls;
    Point velocity;
    Point offsetAtEndOfDrag;
    int didScrollCount { 0 };
    // Optional hooks that let a test act from inside a delegate call, when the scroll view is
    // still in the middle of its own work.
    std::function<void(ScrollView&)> onDidScroll;
    std::function<void(ScrollView&)> onEndDecelerating;
    std::shared_ptr<View> zoomView;

    void note(const std::string& name)
    {
        // A run of didScroll calls becomes one entry, so call orders can be compared whatever the
        // number of frames. Other names are added even when repeated, so a second
        // didEndDecelerating in a row would show up in a count.
        if (calls.empty() || calls.back() != name || name != "didScroll")
            calls.push_back(name);
    }
    void scrollViewDidScroll(ScrollView& s) override
    {
        ++didScrollCount;
        note("didScroll");
        if (onDidScroll)
            onDidScroll(s);
    }
    void scrollViewWillBeginDragging(ScrollView&) override { note("willBeginDragging"); }
    void scrollViewWillEndDraggingWithVelocityTargetContentOffset(ScrollView& s, Point v, Point&) override
    {
        // Kept so that a test can work out the resting offset from what the view measured, not
        // from the nominal speed of the drag. The target parameter is left as it came.
        velocity = v;
        offsetAtEndOfDrag = s.contentOffset();
        note("willEndDragging");
    }
    void scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool decelerate) override
    {
        note(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { note("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView& s) override
    {
        note("didEndDecelerating");
        // The hook comes last because it may drop the last reference to the scroll view; s must
        // not be used after it.
        if (onEndDecelerating)
            onEndDecelerating(s);
    }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { note("didEndScrollingAnimation"); }
    // Null until a test sets it, which addZoomableImage does.
    std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return zoomView; }
    void scrollViewWillBeginZoomingWithView(ScrollView&, View*) override { note("willBeginZooming"); }
    void scrollViewDidEndZoomingWithViewAtScale(ScrollView&, View*, double) override { note("didEndZooming"); }
};

// A scroll view subclass that watches its raw touches, as a timeline does.
class TouchWatchingScrollView : public ScrollView {
public:
    static std::shared_ptr<TouchWatchingScrollView> create(const Rect& frame) { return make<TouchWatchingScrollView>(frame); }
    void touchesBegan(const TouchSet&, const Event&) override { log.push_back("began"); }
    void touchesMoved(const TouchSet&, const Event&) override
    {
        // Moves in a row are logged once. back() needs a log that is not empty, so a began has to
        // come before the first move.
        if (log.back() != "moved")
            log.push_back("moved");
    }
    void touchesEnded(const TouchSet&, const Event&) override { log.push_back("ended"); }
    void touchesCancelled(const TouchSet&, const Event&) override { log.push_back("cancelled"); }
    // The overrides do not call the base class, and the view has to scroll all the same, so its
    // scrolling cannot hang on these four methods.
    std::vector<std::string> log;

protected:
    // View builds the object for make, so it needs access to the protected constructor.
    friend class View;
    TouchWatchingScrollView() = default;
};

// A scroll view whose drags may take touches from controls as well.
class ControlCancellingScrollView : public ScrollView {
public:
    static std::shared_ptr<ControlCancellingScrollView> create(const Rect& frame) { return make<ControlCancellingScrollView>(frame); }
    // The view asked about is ignored, so controls lose their touches to a drag like other views.
    bool touchesShouldCancelInContentView(View*) override { return true; }

protected:
    friend class View;
    ControlCancellingScrollView() = default;
};

// A content view that records its touches.
class ContentView : public View {
public:
    static std::shared_ptr<ContentView> create(const Rect& frame) { return make<ContentView>(frame); }
    void touchesBegan(const TouchSet&, const Event&) override { log.push_back("began"); }
    void touchesEnded(const TouchSet&, const Event&) override { log.push_back("ended"); }
    void touchesCancelled(const TouchSet&, const Event&) override { log.push_back("cancelled"); }
    // Moves are not logged, so a touch shows up only as its beginning and how it finished.
    std::vector<std::string> log;

protected:
    friend class View;
    ContentView() = default;
};

// The fixture shares ownership of the scroll view, so taking the view out of the window does not
// destroy it while the test still holds it here.
struct Fixture {
    UITestDriver driver { Window::create(Rect(0, 0, 320, 480)) };
    std::shared_ptr<ScrollView> scroll = ScrollView::create(Rect(0, 0, 320, 480));
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

    Fixture(Size content = { 320, 5000 })
    {
        // The size is set before the delegate, so nothing it sets off gets into the recorded
        // calls.
        scroll->setContentSize(content);
        scroll->setDelegate(delegate);
        driver.window().addSubview(scroll);
        driver.runUntilIdle();
    }
    bool settle()
    {
        // Gives false if the view is still moving when the limit of 20 runs out. It does not wait
        // for a drag or an animated offset change. The view is looked up through the member each
        // time, so a test may swap in another one, but must not call this once scroll is null.
        return driver.runUntil([&] { return !scroll->isDecelerating() && !scroll->isZooming(); }, 20);
    }
    // A picture filling the scroll view that zooms from 1 to 2.5 times.
    std::shared_ptr<View> addZoomableImage()
    {
        auto image = View::create(Rect(0, 0, 320, 480));
        scroll->addSubview(image);
        // The delegate names the view to zoom, so the zoom tests need this as well as the scale
        // limits below.
        delegate->zoomView = image;
        scroll->minimumZoomScale = 1;
        scroll->maximumZoomScale = 2.5;
        return image;
    }
};

}

TEST(ScrollView, FlingDeceleratesToTheDocumentedRestingOffsetAndReportsTheEndOnce)
{
    struct Case {
        double rate;
        double distance;
    };
    for (const Case c : { Case { ScrollPhysics::kDecelerationRateNormal, 300 }, Case { ScrollPhysics::kDecelerationRateFast, 300 } }) {
        SCOPED_TRACE(c.rate);
        Fixture f;
        f.scroll->decelerationRate = c.rate;
        // 300 points in 0.3 seconds is about 1000 points a second, well over the 500 asked for
        // below.
        f.driver.drag({ 160, 400 }, { 160, 400 - c.distance }, 0.3, 10);
        ASSERT_GT(f.delegate->velocity.y, 500);
        // Velocity is multiplied by the rate once per millisecond, which sums to v / (1000 ln(1 /
        // rate)) points for v in points a second. At a rate of 0.998, for instance, 1000 points a
        // second carries the content about 500 points further.
        const double expected = f.delegate->offsetAtEndOfDrag.y + f.delegate->velocity.y / (1000 * std::log(1 / c.rate));
        EXPECT_TRUE(f.scroll->isDecelerating());
        ASSERT_TRUE(f.settle());
        EXPECT_NEAR(f.scroll->contentOffset().y, expected, 1);
        EXPECT_EQ(f.scroll->contentOffset().x, 0) << "a content as wide as the view does not move sideways";
        const auto& calls = f.delegate->calls;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "didEndDecelerating"), 1);
        // didScroll stands here twice, once for the frames of the drag and once for those of the
        // deceleration, as the delegate merges each run.
        const std::vector<std::string> order = { "willBeginDragging", "didScroll", "willEndDragging",
            "didEndDragging(decelerate)", "willBeginDecelerating", "didScroll", "didEndDecelerating" };
        EXPECT_EQ(calls, order);
    }
}

TEST(ScrollView, FlingPastTheEndSpringsBackOrStopsWithoutBounce)
{
    for (bool bounces : { true, false }) {
        SCOPED_TRACE(bounces);
        Fixture f({ 320, 800 });
        f.scroll->bounces = bounces;
        double furthest = 0;
        f.delegate->onDidScroll = [&](ScrollView& s) { furthest = std::max(furthest, s.contentOffset().y); };
        // The finger travels 300 points and the last offset is 800 - 480 = 320, so the drag alone
        // cannot reach the edge. Whatever goes past it comes from the fling.
        f.driver.drag({ 160, 400 }, { 160, 100 }, 0.2, 8);
        ASSERT_TRUE(f.settle());
        EXPECT_EQ(f.scroll->contentOffset().y, 320) << "rests at the last offset";
        if (bounces)
            EXPECT_GT(furthest, 330) << "overshoots first";
        else
            EXPECT_EQ(furthest, 320) << "never passes the edge";
    }
}

TEST(ScrollView, DragPastTheTopRubberBandsAndSpringsBackOnRelease)
{
    Fixture f({ 320, 2000 });
    auto touch = f.driver.touchDown({ 160, 100 });
    for (int i = 1; i <= 10; ++i) {
        f.driver.advance(0.05);
        f.driver.touchMove({ { touch, { 160, 100 + 20.0 * i } } });
    }
    f.driver.advance(0.3); // rest, so that no velocity is left
    // The finger is already at 300. Repeating the position after the pause gives the pan a fresh
    // sample with no movement in it.
    f.driver.touchMove({ { touch, { 160, 300 } } });
    const double pulled = f.scroll->contentOffset().y;
    EXPECT_LT(pulled, 0);
    EXPECT_GT(pulled, -190) << "the content follows the finger less than one to one past the edge";
    // The pan takes over after the first 20 points, so 180 points pull past the edge.
    EXPECT_NEAR(pulled, ScrollPhysics::rubberBand(-180, 480), 0.5);
    f.driver.touchUp({ touch });
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.scroll->contentOffset().y, 0);
}

TEST(ScrollView, PagingSnapsToTheNextPageOrBackToTheNearest)
{
    struct Case {
        double dragDistance;
        double duration;
        double expectedX;
    };
    // The speeds are 1000, 100 and 100 points a second, so only the first is a flick. The slow
    // drags are decided by half a page, 160 points: even if the pan uses up 20 points before it
    // starts, the third still moves 180 and goes on, while the second cannot get there.
    const Case cases[] = {
        { 200, 0.2, 320 }, // a fast flick moves on one page
        { 100, 1.0, 0 }, // a slow short drag returns
        { 200, 2.0, 320 }, // a slow long drag lands on the nearest page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dragDistance);
        // Five pages side by side, exactly as tall as the view, so only x can scroll.
        Fixture f({ 320 * 5, 480 });
        f.scroll->pagingEnabled = true;
        f.driver.drag({ 300, 200 }, { 300 - c.dragDistance, 200 }, c.duration, 20);
        ASSERT_TRUE(f.settle());
        EXPECT_EQ(f.scroll->contentOffset().x, c.expectedX);
        // Snapping to a page counts as deceleration even after a slow drag, and is reported once.
        EXPECT_EQ(std::count(f.delegate->calls.begin(), f.delegate->calls.end(), "didEndDecelerating"), 1);
    }
}

TEST(ScrollView, PinchZoomsWithinTheLimitsAndZoomToRectLandsOnTheRect)
{
    Fixture f({ 320, 480 });
    auto image = f.addZoomableImage();

    // Spreading the fingers far beyond the maximum overshoots, then settles at it.
    f.driver.pinch({ 160, 240 }, 50, 400, 0.3, 10);
    ASSERT_TRUE(f.settle());
    // The fingers spread to 8 times their distance, far over the limit, yet the scale has to
    // settle on 2.5 exactly. The content size follows it: 320 x 2.5 by 480 x 2.5.
    EXPECT_DOUBLE_EQ(f.scroll->zoomScale(), 2.5);
    EXPECT_EQ(f.scroll->contentSize(), (Size { 800, 1200 }));
    // The point under the fingers stays under them: the centre stays centred.
    EXPECT_NEAR(f.scroll->contentOffset().x, 160 * 2.5 - 160, 1);
    EXPECT_NEAR(f.scroll->contentOffset().y, 240 * 2.5 - 240, 1);

    // Closing from 300 to 20 asks for a fifteenth of the scale, which is below the minimum, so the
    // zoom has to come back up to 1.
    f.driver.pinch({ 160, 240 }, 300, 20, 0.3, 10);
    ASSERT_TRUE(f.settle());

    EXPECT_DOUBLE_EQ(f.scroll->zoomScale(), 1);

    // A 128 x 192 rectangle at (100, 50) fills 320 x 480 at 2.5.
    f.scroll->zoomToRect(Rect(100, 50, 128, 192), true);
    EXPECT_TRUE(f.scroll->isZooming());
    ASSERT_TRUE(f.settle());
    EXPECT_DOUBLE_EQ(f.scroll->zoomScale(), 2.5);
    // The rectangle's origin times the scale: 100 x 2.5 and 50 x 2.5.
    EXPECT_NEAR(f.scroll->contentOffset().x, 250, 0.5);
    EXPECT_NEAR(f.scroll->contentOffset().y, 125, 0.5);
    // Converting the visible bounds back into the image undoes the zoom: 320 / 2.5 = 128 points
    // wide, the rectangle that was asked for.
    const Rect shown = f.scroll->convertRectToView(f.scroll->bounds(), image.get());
    EXPECT_NEAR(shown.minX(), 100, 0.5);
    EXPECT_NEAR(shown.minY(), 50, 0.5);
    EXPECT_NEAR(shown.width(), 128, 0.5);
    // Two pinches and one zoomToRect. Settling back from beyond a limit belongs to its pinch and
    // must not report an end of its own.
    EXPECT_EQ(std::count(f.delegate->calls.begin(), f.delegate->calls.end(), "didEndZooming"), 3);
}

TEST(ScrollView, AZoomAnimationCutShortEndsItsZoomWhereItGotTo)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&)> interrupt;
        // 0 can serve as the mark because the smallest scale allowed is 1.
        double finalScale; // 0: wherever the cut left it
    };
    // Only the last case asks for a scale of its own, so only there is the final scale known
    // beforehand. The others have to leave the zoom part way.
    const Case cases[] = {
        { "offset set at once", [](Fixture& f) { f.scroll->scrollRectToVisible(f.scroll->bounds(), false); }, 0 },
        { "animated offset", [](Fixture& f) { f.scroll->setContentOffset({ 0, 0 }, true); }, 0 },
        { "drag", [](Fixture& f) { f.driver.drag({ 160, 300 }, { 160, 200 }); }, 0 },
        { "zoom back", [](Fixture& f) { f.scroll->setZoomScale(1, true); }, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f({ 320, 480 });
        f.addZoomableImage();
        f.scroll->zoomToRect(Rect(100, 50, 128, 192), true);
        f.driver.advance(0.1);
        const double reached = f.scroll->zoomScale();
        // Makes sure that the interruption really comes in the middle of the zoom. At 1 or 2.5
        // there would be nothing to cut short.
        ASSERT_GT(reached, 1);
        ASSERT_LT(reached, 2.5);

        c.interrupt(f);
        ASSERT_TRUE(f.settle());
        if (c.finalScale > 0) {
            EXPECT_DOUBLE_EQ(f.scroll->zoomScale(), c.finalScale);
        } else {
            // Stopped where the interruption found it (a drag starts a few frames later).
            EXPECT_GE(f.scroll->zoomScale(), reached);
            EXPECT_LT(f.scroll->zoomScale(), 2.5);
        }
        const auto count = [&](const char* call) { return std::count(f.delegate->calls.begin(), f.delegate->calls.end(), call); };
        // The two counts are compared with each other and not with a number, because an
        // interruption may begin a zoom of its own. What matters is that no zoom is left without
        // its end.
        EXPECT_EQ(count("didEndZooming"), count("willBeginZooming"));
    }
}

TEST(ScrollView, QuickDragsNeverReachTheContentButTapsAndHeldTouchesDo)
{
    Fixture f;
    auto content = ContentView::create(Rect(0, 0, 320, 5000));
    f.scroll->addSubview(content);

    f.driver.tap({ 160, 200 });
    EXPECT_EQ(content->log, (std::vector<std::string> { "began", "ended" })) << "a tap arrives late but whole";
    content->log.clear();

    f.driver.drag({ 160, 400 }, { 160, 300 }, 0.1, 5);
    EXPECT_TRUE(content->log.empty()) << "a drag that starts at once is the scroll view's alone";
    // The fling has to be over before the next touch, so that the offset read into before is that
    // of content at rest.
    f.settle();
    content->log.clear();

    // A finger that rests first reaches the content; the drag then cancels it.
    auto touch = f.driver.touchDown({ 160, 300 });
    // Long enough for the scroll view to stop holding the touch back; the check that follows finds
    // it delivered before any movement.
    f.driver.advance(0.2);
    EXPECT_EQ(content->log, (std::vector<std::string> { "began" }));
    const double before = f.scroll->contentOffset().y;
    for (int i = 1; i <= 5; ++i) {
        f.driver.advance(0.02);
        f.driver.touchMove({ { touch, { 160, 300.0 - 10 * i } } });
    }
    f.driver.touchUp({ touch });
    // Once cancelled, the content gets no ended when the finger lifts.
    EXPECT_EQ(content->log, (std::vector<std::string> { "began", "cancelled" }));
    EXPECT_GT(f.scroll->contentOffset().y, before);
}

TEST(ScrollView, ControlsKeepTheirTouchesUnlessTheScrollViewSaysOtherwise)
{
    Fixture f;
    auto button = Button::create(Rect(0, 200, 320, 200));
    f.scroll->addSubview(button);
    int upInside = 0;
    button->addAction([&](Control&) { ++upInside; }, ControlEventTouchUpInside);
    auto dragAfterRest = [&] {
        auto touch = f.driver.touchDown({ 160, 300 });
        // The rest lets the button get the touch before the drag starts. The finger then moves 5 x
        // 8 = 40 points, from 300 to 260, and so stays within the button's 200 to 400; lifting it
        // there counts as up inside.
        f.driver.advance(0.2);
        for (int i = 1; i <= 5; ++i) {
            f.driver.advance(0.02);
            f.driver.touchMove({ { touch, { 160, 300.0 - 8 * i } } });
        }
        f.driver.touchUp({ touch });
        f.settle();
    };
    dragAfterRest();
    EXPECT_EQ(f.scroll->contentOffset().y, 0) << "the button kept the touch, so nothing scrolled";
    EXPECT_EQ(upInside, 1);

    // A grid whose cells' buttons must not stop scrolling says yes for controls too.
    auto grid = ControlCancellingScrollView::create(Rect(0, 0, 320, 480));
    grid->setContentSize({ 320, 5000 });
    f.scroll->removeFromSuperview();
    // settle watches f.scroll, so that has to be the grid before the second drag.
    f.scroll = grid;
    f.driver.window().addSubview(grid);
    button->removeFromSuperview();
    grid->addSubview(button);
    int cancelled = 0;
    // Added only now, so it counts the second drag alone. upInside keeps its 1 from the first, and
    // must not grow when the touch is cancelled.
    button->addAction([&](Control&) { ++cancelled; }, ControlEventTouchCancel);
    dragAfterRest();
    EXPECT_GT(grid->contentOffset().y, 0);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(upInside, 1);
}

TEST(ScrollView, RawTouchesReachASubclassWhileItScrolls)
{
    UITestDriver driver(Window::create(Rect(0, 0, 320, 480)));
    auto scroll = TouchWatchingScrollView::create(Rect(0, 0, 320, 100));
    scroll->setContentSize({ 2000, 100 });
    // Without the delay the subclass gets its touch at once, even though the finger starts to move
    // straight away.
    scroll->setDelaysContentTouches(false);
    driver.window().addSubview(scroll);
    driver.drag({ 300, 50 }, { 100, 50 }, 0.3, 10);
    EXPECT_GT(scroll->contentOffset().x, 150);
    // The view's own pan must not cancel the touches of the view it scrolls: the log ends in
    // ended, not cancelled.
    EXPECT_EQ(scroll->log, (std::vector<std::string> { "began", "moved", "ended" }));
}

TEST(ScrollView, TurningScrollingOffMidDragEndsTheDragWithoutDeceleration)
{
    Fixture f;
    auto touch = f.driver.touchDown({ 160, 400 });
    for (int i = 1; i <= 5; ++i) {
        f.driver.advance(0.02);
        f.driver.touchMove({ { touch, { 160, 400.0 - 20 * i } } });
    }
    EXPECT_TRUE(f.scroll->isDragging());
    const double reached = f.scroll->contentOffset().y;
    // The finger is still down and moving at 20 points per 0.02 seconds, 1000 points a second.
    // That would be a fling if it were lifted now, yet the drag has to end as one without
    // deceleration.
    f.scroll->setScrollEnabled(false);
    EXPECT_FALSE(f.scroll->isDragging());
    EXPECT_EQ(f.delegate->calls.back(), "didEndDragging");
    f.driver.advance(0.02);
    // The same finger goes on and lifts after scrolling was turned off. Neither may move the
    // content or start a fling.
    f.driver.touchMove({ { touch, { 160, 200 } } });
    f.driver.touchUp({ touch });
    f.driver.advance(1);
    EXPECT_EQ(f.scroll->contentOffset().y, reached);
    EXPECT_FALSE(f.scroll->isDecelerating());
    f.scroll->setScrollEnabled(true);
    f.driver.drag({ 160, 400 }, { 160, 300 }, 0.5, 10);
    EXPECT_GT(f.scroll->contentOffset().y, reached) << "scrolling works again";
}

TEST(ScrollView, DirectionalLockKeepsADiagonalDragOnItsMainAxis)
{
    for (bool lock : { true, false }) {
        SCOPED_TRACE(lock);
        // The content is larger than the view on both axes. Were it not, y would stay at 0 with or
        // without the lock.
        Fixture f({ 2000, 2000 });
        f.scroll->directionalLockEnabled = lock;
        f.scroll->decelerationRate = ScrollPhysics::kDecelerationRateFast;
        // 200 points sideways and 40 up, so x is the main axis. The 40 points are enough to show
        // in y when the lock is off.
        f.driver.drag({ 300, 400 }, { 100, 360 }, 0.5, 10);
        f.settle();
        EXPECT_GT(f.scroll->contentOffset().x, 150);
        if (lock)
            EXPECT_EQ(f.scroll->contentOffset().y, 0);
        else
            EXPECT_GT(f.scroll->contentOffset().y, 20);
    }
}

TEST(ScrollView, DelegateMayMoveTheOffsetInsideDidScrollAndDropTheViewWhenItEnds)
{
    Fixture f;
    // A delegate that never lets the content go below 100: its change nests a
    // second did-scroll inside the first.
    int depth = 0, maxDepth = 0;
    // Setting 150 makes the first call, which sets 100. That makes a second call at depth 2, where
    // 100 is not above 100, and the nesting ends. The outer change must not write its 150 back
    // afterwards.
    f.delegate->onDidScroll = [&](ScrollView& s) {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        if (s.contentOffset().y > 100)
            s.setContentOffset({ 0, 100 });
        --depth;
    };
    f.scroll->setContentOffset({ 0, 150 });
    EXPECT_EQ(f.scroll->contentOffset().y, 100);
    EXPECT_EQ(maxDepth, 2);

    // Cleared before the drag, which this hook would otherwise hold at 100.
    f.delegate->onDidScroll = nullptr;
    std::weak_ptr<ScrollView> weak = f.scroll;
    // The window and the fixture both let go of the view while it is still calling its delegate,
    // so the view has to get through the rest of that call without its owners.
    f.delegate->onEndDecelerating = [&](ScrollView& s) {
        s.removeFromSuperview();
        f.scroll.reset();
    };
    f.driver.drag({ 160, 400 }, { 160, 200 }, 0.2, 10);
    // Time is advanced directly because f.scroll becomes null on the way, and settle would read
    // through it.
    f.driver.advance(5);
    // Expired means that nothing else, such as a running animation or a touch, still holds the
    // view.
    EXPECT_TRUE(weak.expired());
}

TEST(ScrollView, AnimatedOffsetChangesEndWithTheScrollingAnimationCall)
{
    Fixture f;
    f.scroll->setContentOffset({ 0, 600 }, true);
    f.driver.advance(0.15);
    const double midway = f.scroll->contentOffset().y;
    EXPECT_GT(midway, 300) << "ease out: more than half way at half time";
    EXPECT_LT(midway, 600);
    // 0.35 seconds in all, past the end of an animation whose half time was 0.15.
    f.driver.advance(0.2);
    EXPECT_EQ(f.scroll->contentOffset().y, 600);
    EXPECT_EQ(f.delegate->calls.back(), "didEndScrollingAnimation");

    // The rectangle lies below what is showing, so the view moves just far enough to put its
    // bottom edge, 1600, at the bottom of the view.
    f.scroll->scrollRectToVisible(Rect(0, 1500, 320, 100), false);
    EXPECT_EQ(f.scroll->contentOffset().y, 1600 - 480);
    // This one lies above the view, so its top edge is lined up instead, at 200.
    f.scroll->scrollRectToVisible(Rect(0, 200, 320, 50), false);
    EXPECT_EQ(f.scroll->contentOffset().y, 200);
    f.scroll->setContentInset({ 20, 0, 40, 0 });
    // The rectangle ends at 5000. The bottom inset of 40 is kept clear below it, which gives 4560
    // where the content alone would allow 4520.
    f.scroll->scrollRectToVisible(Rect(0, 4990, 320, 10), false);
    EXPECT_EQ(f.scroll->contentOffset().y, 5000 + 40 - 480);
}
