/*
 * Checks the free functions that read and change a view's frame, arrange, replace and fade
 * subviews, hit-test points, attach tap recognisers and print a view tree. Most tests need just a
 * few loose views. The fade test drives the main run loop by hand, and the tap test needs a window
 * with a root controller so that touches can be delivered.
 */
#include "frame/ui/ZKViewGeometry.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <functional>
#include <gtest/gtest.h>

using namespace ZKViewGeometry;
using tov::Point;
using tov::Rect;
using tov::Size;
using tov::View;

// The edge setters move the view and keep its size: setRight to 100 on a width of 30 gives x = 70,
// and setBottom to 100 on a height of 40 gives y = 60. Centring on 0 gives a negative origin, such
// as -15 for the width of 30.
TEST(ZKViewGeometry, SettersMoveOrResizeOnlyWhatTheyName)
{
    struct Case {
        const char* name;
        std::function<void(View&)> change;
        Rect expected;
    };
    // Every case starts from {{10, 20}, {30, 40}}.
    const Case cases[] = {
        { "setLeft", [](View& v) { setLeft(v, 5); }, { 5, 20, 30, 40 } },
        { "setTop", [](View& v) { setTop(v, 7); }, { 10, 7, 30, 40 } },
        { "setRight", [](View& v) { setRight(v, 100); }, { 70, 20, 30, 40 } },
        { "setBottom", [](View& v) { setBottom(v, 100); }, { 10, 60, 30, 40 } },
        { "setWidth", [](View& v) { setWidth(v, 50); }, { 10, 20, 50, 40 } },
        { "setHeight", [](View& v) { setHeight(v, 5); }, { 10, 20, 30, 5 } },
        { "setSize", [](View& v) { setSize(v, { 1, 2 }); }, { 10, 20, 1, 2 } },
        { "setPosition", [](View& v) { setPosition(v, { 3, 4 }); }, { 3, 4, 30, 40 } },
        { "setzk_position", [](View& v) { setzk_position(v, { 3, 4 }); }, { 3, 4, 30, 40 } },
        { "offset", [](View& v) { offset(v, { -10, 5 }); }, { 0, 25, 30, 40 } },
        { "setzk_center_x", [](View& v) { setzk_center_x(v, 0); }, { -15, 20, 30, 40 } },
        { "setzk_center_y", [](View& v) { setzk_center_y(v, 0); }, { 10, -20, 30, 40 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh view for each case, so one setter's change can't leak into the next expectation.
        auto view = View::create({ 10, 20, 30, 40 });
        c.change(*view);
        EXPECT_EQ(view->frame(), c.expected);
    }
}

TEST(ZKViewGeometry, GettersReadEdgesSizesAndCentresAsFloats)
{
    // The fractions are exact in binary, so narrowing to float loses nothing. The right edge is
    // 10.25 + 30 = 40.25 and the vertical centre is 20 + 20.25 = 40.25.
    auto view = View::create({ 10.25, 20, 30, 40.5 });
    EXPECT_FLOAT_EQ(left(*view), 10.25f);
    EXPECT_FLOAT_EQ(top(*view), 20);
    EXPECT_FLOAT_EQ(right(*view), 40.25f);
    EXPECT_FLOAT_EQ(bottom(*view), 60.5f);
    EXPECT_FLOAT_EQ(zk_center_x(*view), 25.25f);
    EXPECT_FLOAT_EQ(zk_center_y(*view), 40.25f);
    EXPECT_EQ(size(*view), (Size { 30, 40.5 }));
    EXPECT_EQ(postion(*view), (Point { 10.25, 20 }));
    // Measured in the view's own coordinates, so the origin of 10.25, 20 plays no part: half of 30
    // by 40.5.
    EXPECT_EQ(boundsCenter(*view), (Point { 15, 20.25 }));
}

TEST(ZKViewGeometry, ARowOfVisibleSubviewsIsCentredAndHiddenOnesTakeNoRoom)
{
    auto row = View::create({ 0, 0, 200, 50 });
    auto a = View::create({ 0, 0, 40, 10 });
    auto hidden = View::create({ 0, 0, 60, 10 });
    auto b = View::create({ 0, 0, 20, 10 });
    hidden->setHidden(true);
    row->addSubview(a);
    row->addSubview(hidden);
    row->addSubview(b);
    layoutSubviewsInCenter(*row);
    // The visible widths add up to 60, which leaves 140 of the row's 200, so the content starts at
    // 70. The first view is centred at 70 + 20 = 90 and the next at 110 + 10 = 120. Counting the
    // hidden view's 60 would start the row at 40 instead.
    EXPECT_EQ(a->center(), (Point { 90, 25 }));
    EXPECT_EQ(b->center(), (Point { 120, 25 }));
    EXPECT_EQ(hidden->frame(), Rect(0, 0, 60, 10));
}

TEST(ZKViewGeometry, SubviewsByIndexAndReplacement)
{
    auto parent = View::create({ 0, 0, 100, 100 });
    auto a = View::create({ 1, 1, 10, 10 });
    auto b = View::create({ 2, 2, 20, 20 });
    auto c = View::create();
    parent->addSubview(a);
    parent->addSubview(b);
    EXPECT_EQ(indexOfView(*parent, b.get()), 1u);
    EXPECT_EQ(indexOfView(*parent, c.get()), kNotFound);
    EXPECT_EQ(viewAtIndex(*parent, 2), nullptr);
    replaceViewAtIndex(*parent, c, 0);
    // The replacement was created without a frame, so it must have taken over the frame of the
    // view it replaced.
    EXPECT_EQ(c->frame(), a->frame());
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(viewAtIndex(*parent, 0), c);
    // An index past the end is ignored: the replacement and the second view both remain.
    removeViewAtIndex(*parent, 5);
    EXPECT_EQ(parent->subviews().size(), 2u);
    clearSubviews(*parent);
    EXPECT_TRUE(parent->subviews().empty());
}

TEST(ZKViewGeometry, FadingOutRemovesTheViewAndRestoresItsAlpha)
{
    auto& loop = tov::RunLoop::main();
    auto parent = View::create({ 0, 0, 100, 100 });
    auto child = View::create({ 0, 0, 10, 10 });
    transitionToAddSubview(*parent, child, 0.3);
    EXPECT_EQ(child->superview(), parent);
    // The alpha reads 1 straight after the call, before the run loop has advanced at all.
    EXPECT_DOUBLE_EQ(child->alpha(), 1);
    transitionToRemoveFromSuperview(*child, 0.3);
    // At 0.1 of the 0.3 seconds the view must still be attached, as removal waits for the fade to
    // end. The next step brings the clock to 0.4, past the end, and runUntilIdle lets pending
    // completion work finish before the checks.
    loop.advance(0.1);
    EXPECT_EQ(child->superview(), parent);
    loop.advance(0.3);
    loop.runUntilIdle();
    EXPECT_EQ(child->superview(), nullptr);
    // With the alpha back at 1, the removed view is visible again if it is added elsewhere.
    EXPECT_DOUBLE_EQ(child->alpha(), 1);
}

TEST(ZKViewGeometry, PointsInTheSuperviewAreTestedAgainstTheFrame)
{
    auto view = View::create({ 10, 10, 20, 20 });
    EXPECT_TRUE(pointInsideFrame(*view, { 10, 10 }));
    EXPECT_TRUE(pointInsideFrame(*view, { 29, 29 }));
    // The left and top edges belong to the frame, the right edge does not: 10 + 20 = 30 is already
    // outside.
    EXPECT_FALSE(pointInsideFrame(*view, { 30, 15 }));
    EXPECT_FALSE(pointInsideFrame(*view, { 5, 15 }));
}

TEST(ZKViewGeometry, ATapRecogniserCallsItsTargetWhileTheTargetLives)
{
    struct Target {
        int taps { 0 };
        void tapped(tov::GestureRecognizer&) { ++taps; }
    };
    tov::UITestDriver driver;
    auto controller = tov::ViewController::create();
    driver.window().setRootViewController(controller);
    auto button = View::create({ 50, 50, 100, 100 });
    controller->view()->addSubview(button);
    auto target = std::make_shared<Target>();
    auto recognizer = addTapGestureRecognizerForAction(*button, target, &Target::tapped);
    EXPECT_EQ(button->gestureRecognizers().size(), 1u);
    driver.tap({ 100, 100 });
    EXPECT_EQ(target->taps, 1);
    // The test drops its own reference, so a recogniser that doesn't keep the target alive has
    // nothing left to call. No count can be read afterwards; the second tap just has to pass
    // without calling the released target.
    target.reset();
    driver.tap({ 100, 100 });
}

TEST(ZKViewGeometry, TheTreeDumpIndentsEachLevel)
{
    auto root = View::create({ 0, 0, 10, 10 });
    auto child = View::create({ 1, 2, 3, 4 });
    child->setHidden(true);
    root->addSubview(child);
    child->addSubview(View::create());
    // Each level puts one more "  |" before its line. A hidden view is marked, and its children
    // are still listed.
    EXPECT_EQ(recursiveDescription(*root),
        "<View: frame = {{0, 0}, {10, 10}}>\n"
        "  |<View: frame = {{1, 2}, {3, 4}}; hidden>\n"
        "  |  |<View: frame = {{0, 0}, {0, 0}}>\n");
}
