/*
 * Checks the frames that active constraints produce. Each test builds a Fixture, a window with two
 * sibling views, activates constraints between their anchors, runs a layout pass and reads the
 * frames. Frames only reflect a change to the constraints after such a pass, whether forced by
 * layoutIfNeeded() or reached through the main run loop.
 */
#include "platform/ui/LayoutConstraint.h"

#include "platform/ui/LayoutGuide.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

struct Fixture {
    std::shared_ptr<Window> window = Window::create(Rect(0, 0, 400, 800));
    std::shared_ptr<View> a = View::create();
    std::shared_ptr<View> b = View::create();
    Fixture()
    {
        // Top, left, bottom, right: in the 800-point window the safe area runs from y = 40 to y =
        // 770.
        window->setSafeAreaInsets({ 40, 0, 30, 0 });
        window->addSubview(a);
        window->addSubview(b);
    }
};

}

TEST(LayoutConstraint, PinsEdgesToTheSafeAreaAndSiblings)
{
    Fixture f;
    LayoutConstraint::activate({
        f.a->leftAnchor().constraintEqualTo(f.window->leftAnchor(), 16),
        f.a->rightAnchor().constraintEqualTo(f.window->rightAnchor(), -16),
        f.a->topAnchor().constraintEqualTo(f.window->safeAreaLayoutGuide().topAnchor()),
        f.a->heightAnchor().constraintEqualToConstant(100),
        f.b->topAnchor().constraintEqualTo(f.a->bottomAnchor(), 8),
        f.b->centerXAnchor().constraintEqualTo(f.window->centerXAnchor()),
        f.b->widthAnchor().constraintEqualTo(f.a->widthAnchor(), 0.5, 0),
        f.b->bottomAnchor().constraintEqualTo(f.window->safeAreaLayoutGuide().bottomAnchor()),
    });
    f.window->layoutIfNeeded();
    // The width is 400 - 16 - 16 = 368, and the top is the safe area's 40.
    EXPECT_EQ(f.a->frame(), Rect(16, 40, 368, 100));
    // Half of 368 is 184, centred at 200 - 92 = 108. The top is 140 + 8 = 148, and reaching down
    // to 770 leaves a height of 622.
    EXPECT_EQ(f.b->frame(), Rect(108, 148, 184, 622));
}

TEST(LayoutConstraint, ConstantsChangedAtRunTimeApplyInTheNextPass)
{
    Fixture f;
    auto bottom = f.a->bottomAnchor().constraintEqualTo(f.window->safeAreaLayoutGuide().bottomAnchor());
    LayoutConstraint::activate({ f.a->leftAnchor().constraintEqualTo(f.window->leftAnchor()),
        f.a->widthAnchor().constraintEqualToConstant(50), f.a->topAnchor().constraintEqualTo(f.window->topAnchor()), bottom });
    f.window->layoutIfNeeded();
    EXPECT_EQ(f.a->frame().maxY(), 770);
    bottom->setConstant(-50);
    // No layout is forced here: changing the constant must itself schedule the pass that the run
    // loop then carries out, moving the bottom from 770 to 720.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(f.a->frame().maxY(), 720);
}

TEST(LayoutConstraint, TheHigherPriorityWinsWhereTwoCompete)
{
    Fixture f;
    auto wide = f.a->widthAnchor().constraintEqualToConstant(600);
    // Lowered so that it can give way: 600 conflicts with the required maximum of 400 - 40 = 360.
    wide->setPriority(kLayoutPriorityDefaultHigh);
    LayoutConstraint::activate({ wide, f.a->widthAnchor().constraintLessThanOrEqualTo(f.window->widthAnchor(), -40),
        f.a->leftAnchor().constraintEqualTo(f.window->leftAnchor(), 20), f.a->topAnchor().constraintEqualTo(f.window->topAnchor()),
        f.a->heightAnchor().constraintEqualToConstant(10) });
    f.window->layoutIfNeeded();
    EXPECT_EQ(f.a->frame(), Rect(20, 0, 360, 10)) << "the required maximum beats the preferred width";

    auto narrow = f.b->widthAnchor().constraintEqualToConstant(100);
    narrow->setPriority(kLayoutPriorityDefaultLow);
    // The weaker constraint comes first in the list, and this time both are equalities, so
    // priority alone has to settle the width.
    LayoutConstraint::activate({ narrow, f.b->widthAnchor().constraintEqualToConstant(200),
        f.b->leftAnchor().constraintEqualTo(f.window->leftAnchor()), f.b->topAnchor().constraintEqualTo(f.window->topAnchor()),
        f.b->heightAnchor().constraintEqualToConstant(10) });
    f.window->layoutIfNeeded();
    EXPECT_EQ(f.b->frame().width(), 200);
}

TEST(LayoutConstraint, DeactivatingAConstraintStopsItsEffect)
{
    Fixture f;
    auto left = f.a->leftAnchor().constraintEqualTo(f.window->leftAnchor(), 30);
    LayoutConstraint::activate({ left, f.a->topAnchor().constraintEqualTo(f.window->topAnchor()),
        f.a->widthAnchor().constraintEqualToConstant(10), f.a->heightAnchor().constraintEqualToConstant(10) });
    f.window->layoutIfNeeded();
    EXPECT_EQ(f.a->frame().minX(), 30);
    left->setActive(false);
    EXPECT_FALSE(left->isActive());
    // Activated only once the old one is off, since two required left edges, 30 and 5, could not
    // both hold.
    f.a->leftAnchor().constraintEqualTo(f.window->leftAnchor(), 5)->setActive(true);
    f.window->layoutIfNeeded();
    EXPECT_EQ(f.a->frame().minX(), 5);
}
