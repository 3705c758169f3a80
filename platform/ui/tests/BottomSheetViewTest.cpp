// The bottom sheet panel: its heights, drag-to-close, the dim's tap, the header's
// rounded corners after every layout, and the exit.

#include "platform/ui/BottomSheetView.h"
#include "ControllerTestSupport.h"
#include "platform/ui/ShapeLayer.h"

namespace tov::test {

namespace {

// Gives each test a sheet that is already open and at rest, and counts how often it asks to be
// closed. The sheet only asks: the handler does nothing but count, so a sheet stays in the window
// until a test removes it.
class BottomSheetViewTest : public ControllerTest {
protected:
    std::shared_ptr<BottomSheetView> makeSheet(double listContent, const Rect& frame = { 0, 0, 390, 844 })
    {
        auto sheet = BottomSheetView::create(frame, {});
        sheet->setListView(View::create());
        sheet->setListContentHeight(listContent);
        sheet->closeRequestHandler = [this] { ++closeRequests; };
        driver->window().addSubview(sheet);
        sheet->layoutIfNeeded();
        sheet->animateIn();
        // Frames, alpha and transform are final only when the entrance is over, so the tests
        // measure after it.
        driver->runUntilAnimationsEnd(2);
        return sheet;
    }
    int closeRequests { 0 };
};

}

TEST_F(BottomSheetViewTest, TheListTakesItsHeightWithinTheRoomLeftAndThePanelSitsOnTheBottomEdge)
{
    struct Case {
        double content;
        double viewHeight;
        double accessory;
        double list;
    };
    // The list gets its content height up to the view's height less 50 and 200. In the third case
    // that room is only 300 - 50 - 200 = 50, yet the list is 66 high: a lower limit wins over the
    // room.
    const std::vector<Case> cases = {
        { 88, 844, 0, 88 },
        // 844 - 50 - 200.
        { 1000, 844, 0, 594 },
        { 300, 300, 0, 66 },
        { 132, 844, 40, 132 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.content) + " in " + std::to_string(c.viewHeight));
        auto sheet = makeSheet(c.content, { 0, 0, 390, c.viewHeight });
        if (c.accessory > 0) {
            sheet->setAccessoryView(View::create(), c.accessory, 16);
            sheet->layoutIfNeeded();
            // The accessory lies right below the list, with y counted from the list's top and not
            // the panel's. A margin of 16 on both sides leaves 390 - 32 = 358.
            EXPECT_EQ(sheet->accessoryView()->frame(), (Rect { 16, c.list, 358, c.accessory }));
        }
        const double safeBottom = sheet->safeAreaInsets().bottom;
        EXPECT_DOUBLE_EQ(sheet->listView()->frame().height(), c.list);
        // The panel grows by the bottom inset, so it reaches the screen's edge. With the accessory
        // that is 50 + 132 + 40 plus the inset.
        EXPECT_DOUBLE_EQ(sheet->panelView()->frame().height(), 50 + c.list + c.accessory + safeBottom);
        EXPECT_DOUBLE_EQ(sheet->panelView()->frame().maxY(), c.viewHeight);
        EXPECT_DOUBLE_EQ(sheet->dimmingView()->alpha(), 1);
        sheet->removeFromSuperview();
    }
}

TEST_F(BottomSheetViewTest, ADragDownPastTheFractionAsksToCloseAShorterOrUpwardOneDoesNot)
{
    struct Case {
        const char* name;
        double by;
        int requests;
    };
    // A first sheet is opened only to measure the panel, whose height includes the safe area, so
    // the drag distances follow from it.
    auto probe = makeSheet(300);
    const double half = probe->panelView()->frame().height() / 2;
    probe->removeFromSuperview();
    const std::vector<Case> cases = {
        { "half the panel", half + 1, 1 },
        { "less than half", half - 20, 0 },
        { "upward", -150, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        closeRequests = 0;
        auto sheet = makeSheet(300);
        const Point start = driver->centerOf(*sheet->headerView());
        auto touch = driver->touchDown(start);
        driver->touchMove({ { touch, { start.x, start.y + c.by / 2 } } });
        driver->touchMove({ { touch, { start.x, start.y + c.by } } });
        // The finger rests before it lifts, so the distance decides and not the speed of the
        // movement.
        driver->advance(0.6);
        // Down, the panel follows the finger; up, it stays.
        EXPECT_DOUBLE_EQ(sheet->panelView()->transform().ty, c.by > 0 ? c.by : 0);
        driver->touchUp({ touch });
        driver->runUntilAnimationsEnd(2);
        EXPECT_EQ(closeRequests, c.requests);
        // A drag that does not close must leave the panel back in its place.
        if (c.requests == 0) {
            EXPECT_EQ(sheet->panelView()->transform(), AffineTransform::identity());
        }
        sheet->removeFromSuperview();
    }
}

TEST_F(BottomSheetViewTest, ATapOnTheDimAsksToCloseAndTheExitEndsOnce)
{
    auto sheet = makeSheet(88);
    // The panel is 50 + 88 plus the inset high at the bottom of 844, so a point at y 100 lies well
    // above it, on the dim.
    driver->tap({ 195, 100 });
    EXPECT_EQ(closeRequests, 1);
    int completions = 0;
    sheet->animateOut([&] { ++completions; });
    driver->runUntilAnimationsEnd(2);
    // Some time beyond the end, in which a second completion would be counted.
    driver->advance(0.1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(sheet->panelView()->isHidden());
    EXPECT_DOUBLE_EQ(sheet->dimmingView()->alpha(), 0);
    // The panel ends hidden and with no leftover shift, not merely moved out of sight.
    EXPECT_EQ(sheet->panelView()->transform(), AffineTransform::identity());
}

TEST_F(BottomSheetViewTest, TheHeaderCornersAreMaskedAgainAfterEveryLayout)
{
    auto sheet = makeSheet(88);
    // The second pass widens the sheet as a rotation would. A mask still made for 390 would cut
    // off the rest of a header 844 wide.
    for (double width : { 390.0, 844.0 }) {
        SCOPED_TRACE(width);
        sheet->setFrame({ 0, 0, width, 390 });
        sheet->layoutIfNeeded();
        auto mask = std::dynamic_pointer_cast<ShapeLayer>(sheet->headerView()->layer()->mask());
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->path().bounds(), (Rect { 0, 0, width, 50 }));
    }
}

}
