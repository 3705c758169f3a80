// How an update moves the shown cells of a list: cells keeping a place slide from
// where they stood, new ones fade in, gone ones are handed back with their old paths.

#include "platform/ui/ListUpdateAnimator.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

using namespace tov;

TEST(ListUpdateAnimator, CellsThatStaySlideFromWhereTheyStoodAndNewOnesFadeIn)
{
    for (const bool animated : { true, false }) {
        SCOPED_TRACE(animated ? "animated" : "at once");
        auto first = View::create(Rect(0, 0, 100, 40));
        auto second = View::create(Rect(0, 40, 100, 40));
        auto third = View::create(Rect(0, 80, 100, 40));
        ListUpdateAnimator<View>::Cells shown { { { 0, 0 }, first }, { { 0, 1 }, second }, { { 0, 2 }, third } };
        ListUpdate record;
        record.deletedRows = { { 0, 1 } };
        record.insertedRows = { { 0, 0 } };
        record.animated = animated;

        ListUpdateAnimator<View> animator;
        auto departure = animator.depart(shown, record);
        ASSERT_EQ(departure.gone.size(), 1u);
        EXPECT_EQ(departure.gone.front().first, second);
        EXPECT_EQ(departure.gone.front().second, (IndexPath { 0, 1 }));
        EXPECT_EQ(departure.staying, (ListUpdateAnimator<View>::Cells { { { 0, 1 }, first }, { { 0, 2 }, third } }));

        // The list tiles its new layout: the first row moves down under a new one.
        auto inserted = View::create(Rect(0, 0, 100, 40));
        first->setFrame(Rect(0, 40, 100, 40));
        auto now = departure.staying;
        now[{ 0, 0 }] = inserted;
        animator.arrive(now, animated);

        RunLoop::main().advance(ListUpdateAnimator<View>::kDuration / 2);
        const double y = first->presentationFrame().minY();
        const double alpha = inserted->layer()->presentationOpacity();
        if (animated) {
            EXPECT_GT(y, 0);
            EXPECT_LT(y, 40);
            EXPECT_GT(alpha, 0);
            EXPECT_LT(alpha, 1);
        } else {
            EXPECT_EQ(y, 40);
            EXPECT_EQ(alpha, 1);
        }
        EXPECT_EQ(third->presentationFrame(), Rect(0, 80, 100, 40)) << "a cell whose place did not change does not move";
        RunLoop::main().advance(ListUpdateAnimator<View>::kDuration);
        EXPECT_EQ(first->presentationFrame(), Rect(0, 40, 100, 40));
        EXPECT_EQ(inserted->layer()->presentationOpacity(), 1);
    }
}
