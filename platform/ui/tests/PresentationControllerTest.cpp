/*
 * Presents controllers through the test driver and checks where a popover lands, when it turns
 * into a sheet, and how a dismissal interrupts a running presentation. The popover tests set up
 * the controller's popover object before presenting, then read the direction, style and bubble
 * frame from that same object. Unanimated presentations are checked at once, while animated ones
 * need the driver's clock to be advanced first. The last test compares a log of lifecycle calls,
 * so both their order and their number matter.
 */
#include "platform/ui/PresentationController.h"

#include "ControllerTestSupport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverPresentationController.h"

#include <gtest/gtest.h>

using namespace tov;
using namespace tov::test;

namespace {

// Gives a configurable answer to the adaptation question and counts dismissals, so one delegate
// serves both halves of the phone test.
class Adapter : public PresentationControllerDelegate {
public:
    ModalPresentationStyle answer { ModalPresentationStyle::Automatic };
    int dismissed { 0 };
    ModalPresentationStyle adaptivePresentationStyleForPresentationController(PresentationController&,
        const TraitCollection&) override
    {
        return answer;
    }
    void presentationControllerDidDismiss(PresentationController&) override { ++dismissed; }
};

class PresentationControllerTest : public ControllerTest {
protected:
    // Runs until idle so that the root is installed in the window before a test presents from it.
    std::shared_ptr<ViewController> showRoot()
    {
        auto root = ViewController::create();
        driver->window().setRootViewController(root);
        driver->runUntilIdle();
        return root;
    }
    std::shared_ptr<ViewController> menu()
    {
        auto m = ViewController::create();
        m->modalPresentationStyle = ModalPresentationStyle::Popover;
        // This size decides which sides of an anchor have room: 150 points are wanted above or
        // below it.
        m->preferredContentSize = { 200, 150 };
        return m;
    }
};

}

TEST_F(PresentationControllerTest, APopoverSitsWhereItsContentFitsOnAPermittedSide)
{
    // Set before the loop builds its drivers, so that each case starts on the tablet screen.
    Screen::main().configure(Screen::tablet());
    // The expected direction is where the arrow points, not where the bubble lies: Up means the
    // bubble is below its anchor, Left means it is to the right.
    struct Case {
        const char* name;
        Rect anchor;
        uint32_t permitted;
        PopoverArrowDirection expected;
    };
    // An anchor at y 100 ends at 140 and leaves plenty of room below. One at y 1250 ends at 1290,
    // leaving 76 of the 1366 points, too little for a menu 150 high, so the bubble goes above.
    // With only Up permitted the direction still holds, and the bubble has to fit into what is
    // left there.
    const std::vector<Case> cases {
        { "room below", Rect(400, 100, 60, 40), PopoverArrowDirectionAny, PopoverArrowDirectionUp },
        { "no room below", Rect(400, 1250, 60, 40), PopoverArrowDirectionAny, PopoverArrowDirectionDown },
        { "only left allowed", Rect(100, 600, 60, 40), PopoverArrowDirectionLeft, PopoverArrowDirectionLeft },
        { "only up allowed, too little room", Rect(400, 1250, 60, 40), PopoverArrowDirectionUp,
            PopoverArrowDirectionUp },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a reset application and a new driver, so a popover presented by the
        // previous case cannot influence the next.
        Application::shared().reset();
        driver = std::make_unique<UITestDriver>();
        auto root = showRoot();
        auto anchor = View::create(c.anchor);
        root->view()->addSubview(anchor);
        auto m = menu();
        auto popover = m->popoverPresentationController();
        popover->setSourceView(anchor);
        popover->permittedArrowDirections = c.permitted;
        // Without animation the direction and frame can be read right after the call, with no
        // clock advance.
        root->presentViewController(m, false);
        EXPECT_EQ(popover->arrowDirection(), c.expected);
        const Rect bubble = popover->bubbleFrame();
        const Rect safe = Rect(0, 0, 1024, 1366).inset(Screen::tablet().safeAreaInsets());
        EXPECT_TRUE(safe.contains(bubble)) << "inside the safe area";
        // The bubble must touch the anchor on the side the arrow points to. For the Left case the
        // anchor ends at x 160, and the bubble has to start exactly there.
        switch (c.expected) {
        case PopoverArrowDirectionUp:
            EXPECT_EQ(bubble.minY(), c.anchor.maxY());
            break;
        case PopoverArrowDirectionDown:
            EXPECT_EQ(bubble.maxY(), c.anchor.minY());
            break;
        case PopoverArrowDirectionLeft:
            EXPECT_EQ(bubble.minX(), c.anchor.maxX());
            break;
        default:
            break;
        }
        EXPECT_TRUE(m->view()->isDescendantOf(&driver->window()));
    }
}

TEST_F(PresentationControllerTest, OnAPhoneAPopoverBecomesASheetUnlessTheDelegateSaysNone)
{
    auto root = ViewController::create();
    auto item = BarButtonItem::createWithSystemItem(BarButtonSystemItem::Add);
    auto nav = NavigationController::create(root);
    root->navigationItem()->setRightBarButtonItem(item);
    driver->window().setRootViewController(nav);
    driver->runUntilIdle();

    // No delegate is set here, so this half shows the default adaptation on a phone.
    auto adapted = menu();
    root->presentViewController(adapted, false);
    EXPECT_EQ(adapted->presentationController()->presentationStyle(), ModalPresentationStyle::PageSheet);
    // Dismissed without animation, which frees the root to present the second menu straight away.
    adapted->dismissViewController(false);

    auto adapter = std::make_shared<Adapter>();
    // None declines the adaptation, so the popover style survives on the phone.
    adapter->answer = ModalPresentationStyle::None;
    auto kept = menu();
    kept->popoverPresentationController()->setBarButtonItem(item);
    kept->popoverPresentationController()->permittedArrowDirections = PopoverArrowDirectionUp;
    kept->popoverPresentationController()->setDelegate(adapter);
    root->presentViewController(kept, true);
    driver->advance(1);
    auto popover = kept->popoverPresentationController();
    EXPECT_EQ(popover->presentationStyle(), ModalPresentationStyle::Popover);
    // The item's view has its own coordinates; converting its bounds to the window makes them
    // comparable with the bubble frame.
    const Rect itemFrame = item->viewIfShown()->convertRectToView(item->viewIfShown()->bounds(), &driver->window());
    EXPECT_EQ(popover->bubbleFrame().minY(), itemFrame.maxY()) << "anchored at the bar item";

    // A tap outside dismisses it and tells the delegate; a screen that asks to stay
    // modal ignores the tap.
    kept->modalInPresentation = true;
    driver->tap(Point { 20, 700 });
    driver->advance(1);
    EXPECT_EQ(root->presentedViewController(), kept);
    // The same point is tapped again with only this flag changed, so the different outcome can
    // come from nothing else.
    kept->modalInPresentation = false;
    driver->tap(Point { 20, 700 });
    driver->advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // One call for two taps: the ignored tap did not reach the delegate.
    EXPECT_EQ(adapter->dismissed, 1);
    EXPECT_TRUE(kept->isRemovedForGood());
}

TEST_F(PresentationControllerTest, ADismissDuringThePresentAnimationEndsBothCleanly)
{
    auto root = showRoot();
    auto log = std::make_shared<CallLog>();
    auto sheet = RecordingController::create("S", log);
    sheet->modalPresentationStyle = ModalPresentationStyle::FullScreen;
    bool presented = false, dismissed = false;
    root->presentViewController(sheet, true, [&] { presented = true; });
    // Stops partway through the presentation, so that the dismissal arrives while the animation is
    // still running.
    driver->advance(0.1);
    sheet->dismissViewController(true, [&] { dismissed = true; });
    // The clock has not moved since the dismiss call, so the presentation's completion must have
    // run inside that call.
    EXPECT_TRUE(presented) << "the presentation is finished first";
    driver->advance(1);
    EXPECT_TRUE(dismissed);
    // didAppear has to come before willDisappear even though the presentation was cut short, and
    // each callback may occur only once, because the whole log is compared.
    EXPECT_EQ(*log,
        (CallLog { "S.didLoad", "S.willAppear", "S.didAppear", "S.willDisappear", "S.didDisappear",
            "S.removedForGood" }));
    EXPECT_TRUE(root->isViewInWindow());
    EXPECT_EQ(driver->window().subviews().size(), 1u) << "nothing of the presentation is left";
}
