/*
 * Lays out views of known natural size in a stack and compares the resulting frames with figures
 * worked out by hand. The first test runs the distributions along a horizontal axis, the second
 * covers alignment, hidden views and removal on a vertical one.
 */
#include "platform/ui/StackView.h"

#include "platform/ui/Label.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

// A view with a fixed natural size.
class Sized : public View {
public:
    static std::shared_ptr<Sized> create(Size size) { return make<Sized>({}, size); }
    Size intrinsicContentSize() const override { return m_size; }

protected:
    friend class View;
    explicit Sized(Size size)
        : m_size(size)
    {
    }
    Size m_size;
};

}

TEST(StackView, DistributionsPlaceViewsAlongTheAxis)
{
    // Spacing takes 20 of the 200 points, leaving 180 for views that need 120. Fill gives the
    // spare 60 to the last view, FillEqually gives each 60, and FillProportionally scales by 1.5
    // to 30, 60 and 90. EqualSpacing keeps the natural widths and widens the gaps to 80 / 2 = 40.
    struct Case {
        StackViewDistribution distribution;
        std::vector<double> xs, widths;
    };
    // Three views 20, 40 and 60 wide in 200 points with 10 between them.
    const Case cases[] = {
        { StackViewDistribution::Fill, { 0, 30, 80 }, { 20, 40, 120 } },
        { StackViewDistribution::FillEqually, { 0, 70, 140 }, { 60, 60, 60 } },
        { StackViewDistribution::FillProportionally, { 0, 40, 110 }, { 30, 60, 90 } },
        { StackViewDistribution::EqualSpacing, { 0, 60, 140 }, { 20, 40, 60 } },
        { StackViewDistribution::EqualCentering, { 0, 70, 140 }, { 20, 40, 60 } }, // centres 10, 90, 170
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.distribution));
        auto a = Sized::create({ 20, 10 }), b = Sized::create({ 40, 20 }), d = Sized::create({ 60, 30 });
        auto stack = StackView::create({ a, b, d }, Rect(0, 0, 200, 50));
        stack->setSpacing(10);
        stack->setDistribution(c.distribution);
        stack->layoutIfNeeded();
        const std::vector<std::shared_ptr<Sized>> views { a, b, d };
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(views[i]->frame().minX(), c.xs[i], 1e-9) << i;
            EXPECT_NEAR(views[i]->frame().width(), c.widths[i], 1e-9) << i;
            EXPECT_EQ(views[i]->frame().height(), 50) << "fill alignment";
        }
    }
}

TEST(StackView, AlignmentHiddenViewsAndIntrinsicSize)
{
    auto a = Sized::create({ 20, 10 }), b = Sized::create({ 40, 20 }), c = Sized::create({ 60, 30 });
    auto stack = StackView::create({ a, b, c }, Rect(0, 0, 100, 300));
    stack->setAxis(LayoutConstraintAxis::Vertical);
    stack->setSpacing(5);
    stack->setAlignment(StackViewAlignment::Center);
    b->setHidden(true);
    stack->setNeedsLayout();
    stack->layoutIfNeeded();
    // Centred across 100 points, a view 20 wide starts at 40 and one 60 wide at 20.
    EXPECT_EQ(a->frame(), Rect(40, 0, 20, 10));
    EXPECT_EQ(c->frame().minY(), 15) << "the hidden view takes no room";
    EXPECT_EQ(c->frame().minX(), 20);
    // The hidden view adds neither its height nor a gap: 10 + 5 + 30 = 45, and the width is that
    // of the widest visible view.
    EXPECT_EQ(stack->intrinsicContentSize(), (Size { 60, 45 }));
    stack->setAlignment(StackViewAlignment::Trailing);
    stack->layoutIfNeeded();
    EXPECT_EQ(a->frame().maxX(), 100);

    c->removeFromSuperview();
    // The two left include the hidden view: hiding takes away its room but not its place in the
    // list.
    EXPECT_EQ(stack->arrangedSubviews().size(), 2u) << "a view removed from the stack is no longer arranged";
}
