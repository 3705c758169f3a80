/*
 * Exercises the view tree through its public calls: geometry, sibling order, reparenting,
 * autoresizing, point conversion, hit testing, layout, frame observers and the text dump. Each
 * test builds its own small tree, changes it and compares the result with exact values, so the
 * numbers below follow from the rectangles given to create. Two tests also need a Window, because
 * window moves and scheduled layout are what they watch, and the layout test drains the main run
 * loop by hand to make pending passes happen at a known point. RecordingView supplies the counts
 * and window history that a plain View does not expose to them.
 */
#include "platform/ui/View.h"

#include "platform/ui/Window.h"

#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

// Counts layout passes and notes, at each didMoveToWindow call, whether a window was present, so a
// test can check both how often the hooks ran and in what state.
class RecordingView : public View {
public:
    static std::shared_ptr<RecordingView> create(const Rect& frame) { return make<RecordingView>(frame); }
    std::string className() const override { return "RecordingView"; }
    void layoutSubviews() override
    {
        // The count goes up before the base runs, and the base call keeps ordinary layout
        // behaviour in place while it is being counted.
        ++layoutCount;
        View::layoutSubviews();
    }
    void didMoveToWindow() override { windowMoves.push_back(window() != nullptr); }
    int layoutCount { 0 };
    std::vector<bool> windowMoves;

protected:
    // The constructor is protected, so View needs friendship for the inherited make to build this
    // type.
    friend class View;
    RecordingView() = default;
};

}

TEST(View, FrameBoundsAndCentreStayConsistent)
{
    auto v = View::create(Rect(10, 20, 100, 50));
    EXPECT_EQ(v->bounds(), Rect(0, 0, 100, 50));
    // The centre is the origin plus half the size: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
    EXPECT_EQ(v->center(), (Point { 60, 45 }));
    // Moving the centre keeps the size, so the origin becomes 100 - 50 = 50 and 100 - 25 = 75.
    v->setCenter({ 100, 100 });
    EXPECT_EQ(v->frame(), Rect(50, 75, 100, 50));
    // A new bounds size grows or shrinks around the fixed centre: 100 - 40 / 2 = 80 on both axes.
    v->setBounds(Rect(0, 0, 40, 40));
    EXPECT_EQ(v->frame(), Rect(80, 80, 40, 40));
    // The frame is the transformed box around the same centre: 40 * 2 = 80 wide, starting at 100 -
    // 40 = 60. The bounds stay in the view's own units and do not scale.
    v->setTransform(AffineTransform::makeScale(2, 2));
    EXPECT_EQ(v->frame(), Rect(60, 60, 80, 80));
    EXPECT_EQ(v->bounds(), Rect(0, 0, 40, 40));
}

TEST(View, SubviewOrderFollowsInsertBringAndSend)
{
    auto root = View::create(Rect(0, 0, 100, 100));
    auto a = View::create(), b = View::create(), c = View::create();
    root->addSubview(a);
    root->addSubview(b);
    // Index 0 is the back of the stack and the last index the front, so c goes behind a and b
    // here, and bringing it to the front below moves it to the end.
    root->insertSubview(c, 0);
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>> { c, a, b }));
    root->bringSubviewToFront(c.get());
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>> { a, b, c }));
    root->sendSubviewToBack(b.get());
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>> { b, a, c }));
    // Layers follow the views' order.
    ASSERT_EQ(root->layer()->sublayers().size(), 3u);
    EXPECT_EQ(root->layer()->sublayers()[0], b->layer());
    EXPECT_EQ(root->layer()->sublayers()[2], c->layer());
    // Removal has to undo both links, the one to the superview and the one between the layers.
    a->removeFromSuperview();
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>> { b, c }));
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(a->layer()->superlayer(), nullptr);
}

TEST(View, ReparentingALiveViewMovesItAndTellsItAboutWindows)
{
    auto window = Window::create(Rect(0, 0, 200, 200));
    auto offscreen = View::create(Rect(0, 0, 50, 50));
    auto child = RecordingView::create(Rect(0, 0, 10, 10));
    // This first parent is in no window, and the history checked at the end shows no entry for it.
    offscreen->addSubview(child);
    // The child is added without being removed first; the new parent must take it out of the old
    // one, or it would be listed in two trees.
    window->addSubview(child);
    EXPECT_TRUE(offscreen->subviews().empty());
    EXPECT_EQ(child->superview(), window);
    EXPECT_EQ(child->window(), window.get());
    child->removeFromSuperview();
    // One entry for entering the window and one for leaving it. The hook reads window() as it
    // runs, so the value must already be updated by then.
    EXPECT_EQ(child->windowMoves, (std::vector<bool> { true, false }));
}

TEST(View, AutoresizingSpreadsTheChangeOverFlexibleParts)
{
    struct Case {
        uint32_t mask;
        Rect expected;
    };
    // The parent grows by 100 in width only. A flexible width takes it all (80 + 100 = 180) while
    // the flexible height has no change to absorb; a flexible left margin becomes 10 + 100 = 110;
    // two flexible margins get 50 each, so x is 10 + 50 = 60. With no flexible part the child
    // stays put.
    const Case cases[] = {
        { AutoresizingNone, Rect(10, 10, 80, 80) },
        { AutoresizingFlexibleWidth | AutoresizingFlexibleHeight, Rect(10, 10, 180, 80) },
        { AutoresizingFlexibleLeftMargin, Rect(110, 10, 80, 80) },
        { AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin, Rect(60, 10, 80, 80) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        auto parent = View::create(Rect(0, 0, 100, 100));
        auto child = View::create(Rect(10, 10, 80, 80));
        child->autoresizingMask = c.mask;
        // The child must be attached before the parent is resized, since it is the parent's size
        // change that adjusts it.
        parent->addSubview(child);
        parent->setFrame(Rect(0, 0, 200, 100));
        EXPECT_EQ(child->frame(), c.expected);
    }
}

TEST(View, ConvertsPointsThroughScaledAndOffsetViews)
{
    auto root = View::create(Rect(0, 0, 400, 400));
    auto container = View::create(Rect(100, 100, 200, 200));
    auto scaled = View::create(Rect(50, 50, 50, 50));
    // Scaling about the centre (75, 75) doubles the 50-point side to 100, which moves the view's
    // visible origin away from its untransformed one.
    scaled->setTransform(AffineTransform::makeScale(2, 2));
    root->addSubview(container);
    container->addSubview(scaled);
    // scaled spans 25..125 in the container; its own origin is at (25, 25) there.
    EXPECT_EQ(container->convertPointToView({ 0, 0 }, root.get()), (Point { 100, 100 }));
    EXPECT_EQ(scaled->convertPointToView({ 0, 0 }, container.get()), (Point { 25, 25 }));
    // Going down the tree subtracts the container's offset, 145 - 100 = 45, then undoes the scale:
    // (45 - 25) / 2 = 10.
    EXPECT_EQ(scaled->convertPointFromView({ 145, 145 }, root.get()), (Point { 10, 10 }));
    // The origin maps to 25 + 100 = 125, and the side doubles from 10 to 20.
    EXPECT_EQ(scaled->convertRectToView(Rect(0, 0, 10, 10), root.get()), Rect(125, 125, 20, 20));
}

TEST(View, HitTestingSkipsHiddenNonInteractiveAndTransparentViewsButNotClearOnes)
{
    auto root = View::create(Rect(0, 0, 100, 100));
    auto below = View::create(Rect(0, 0, 100, 100));
    auto above = View::create(Rect(0, 0, 100, 100));
    root->addSubview(below);
    root->addSubview(above);
    EXPECT_EQ(root->hitTest({ 50, 50 }, nullptr), above) << "later siblings are on top; a clear view is hit";
    above->userInteractionEnabled = false;
    EXPECT_EQ(root->hitTest({ 50, 50 }, nullptr), below);
    above->userInteractionEnabled = true;
    // Nearly transparent counts as not hittable even though alpha is not zero. Each setting is
    // restored before the next is tried, so every check isolates one cause.
    above->setAlpha(0.005);
    EXPECT_EQ(root->hitTest({ 50, 50 }, nullptr), below);
    above->setAlpha(1);
    above->setHidden(true);
    EXPECT_EQ(root->hitTest({ 50, 50 }, nullptr), below);
    // A point outside the root's own bounds hits nothing, not even the root.
    EXPECT_EQ(root->hitTest({ 150, 50 }, nullptr), nullptr);
    // A subview inside a hidden parent is skipped with it.
    auto inner = View::create(Rect(0, 0, 10, 10));
    // The parent is still hidden from the step above, and the point lies inside the new view, so
    // only the hidden ancestor can explain the miss.
    above->addSubview(inner);
    EXPECT_EQ(root->hitTest({ 5, 5 }, nullptr), below);
}

TEST(View, LayoutRunsOncePerTurnForMarkedViews)
{
    auto window = Window::create(Rect(0, 0, 100, 100));
    auto v = RecordingView::create(Rect(0, 0, 10, 10));
    window->addSubview(v);
    // Uses up the layout caused by creating and adding the view, so the baseline below counts none
    // of it.
    RunLoop::main().runUntilIdle();
    const int before = v->layoutCount;
    v->setNeedsLayout();
    // The second mark falls in the same turn and must merge with the first into a single pass.
    v->setNeedsLayout();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(v->layoutCount, before + 1);
    v->setFrame(Rect(0, 0, 20, 20));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(v->layoutCount, before + 2) << "a size change lays the view out again";
}

TEST(View, FrameObserversMayRemoveThemselvesAndOthersWhileCalled)
{
    auto v = View::create(Rect(0, 0, 10, 10));
    std::vector<std::string> calls;
    uint64_t second = 0;
    // The lambda captures first by reference because the id is assigned only after
    // addFrameObserver returns; it is read later, when the frame changes.
    uint64_t first = v->addFrameObserver([&](View& view) {
        calls.push_back("first");
        view.removeFrameObserver(first);
        view.removeFrameObserver(second);
        view.addFrameObserver([&](View&) { calls.push_back("added"); });
    });
    second = v->addFrameObserver([&](View&) { calls.push_back("second"); });
    // The second observer is removed before its turn and must not run, and the one added during
    // the call waits for the next change.
    v->setFrame(Rect(1, 1, 10, 10));
    EXPECT_EQ(calls, (std::vector<std::string> { "first" }));
    // Moving the centre changes the frame too, so it notifies; by now the added observer is the
    // only one left.
    v->setCenter({ 50, 50 });
    EXPECT_EQ(calls, (std::vector<std::string> { "first", "added" }));
}

TEST(View, DumpsTheTreeAsIndentedText)
{
    auto root = View::create(Rect(0, 0, 100, 50));
    auto child = View::create(Rect(10, 10, 20, 5));
    child->accessibilityIdentifier = "bar";
    child->setHidden(true);
    root->addSubview(child);
    // A child is indented by two spaces under its parent, and the identifier and hidden marks
    // appear only on the view that has them.
    EXPECT_EQ(root->recursiveDescription(), "View {{0, 0}, {100, 50}}\n  View {{10, 10}, {20, 5}} id=bar hidden\n");
}
