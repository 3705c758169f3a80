/*
 * Checks the fitting functions on real text, with loose bounds where the numbers depend on the
 * font and exact ones for the sides that must stay. The first test runs its calls on one label, so
 * each step starts from the frame the previous one left.
 */
#include "frame/ui/ZKLabelFitting.h"

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

using namespace ZKLabelFitting;

TEST(ZKLabelFitting, FramesFollowTheMeasuredTextAndKeepWhatIsNotNamed)
{
    auto label = tov::Label::create({ 5, 6, 10, 10 });
    label->setFont(tov::Font::systemFont(17));
    label->setText("A fairly long text that needs more than one line at a narrow width");

    adjustsWidthToFitText(*label);
    const double oneLineWidth = label->frame().size.width;
    EXPECT_GT(oneLineWidth, 200);
    EXPECT_EQ(label->frame().origin, (tov::Point { 5, 6 }));
    EXPECT_EQ(label->frame().size.height, 10);

    adjustsWidthToFitText(*label, 100);
    EXPECT_LE(label->frame().size.width, 100);
    EXPECT_EQ(label->frame().size.height, 10);

    adjustsSizeToFitText(*label, 100);
    const tov::Size wrapped = label->frame().size;
    EXPECT_LE(wrapped.width, 100);
    EXPECT_GT(wrapped.height, 40);

    // The text needs several lines at this width, yet the height drops to that of one line,
    // because it is measured without a width limit.
    adjustsHeightToFitText(*label);
    EXPECT_EQ(label->frame().size.width, wrapped.width);
    EXPECT_LT(label->frame().size.height, 30);
    EXPECT_GT(label->frame().size.height, 15);
}

TEST(ZKLabelFitting, AnEmptyTextFitsInNothing)
{
    // Starts with a non-empty frame so that the collapse to zero shows.
    auto label = tov::Label::create({ 0, 0, 50, 20 });
    adjustsSizeToFitText(*label, 100);
    EXPECT_EQ(label->frame().size, (tov::Size { 0, 0 }));
}
