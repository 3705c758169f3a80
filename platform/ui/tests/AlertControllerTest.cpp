/*
 * Shows alerts and action sheets through a test driver and checks their layout, their dismissal
 * and the moment their handlers run. Each test makes a root with showRoot, builds a controller
 * with its actions, presents it, and then advances the virtual clock so that animations can end.
 * Handlers write into local variables of the test, which are read after the dismissal. Action
 * sheets are tried on both a tablet, where they are popovers, and a phone, where they are panels;
 * text fields are tested together with the keyboard.
 */
#include "platform/ui/AlertController.h"

#include "ControllerTestSupport.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

using namespace tov;
using namespace tov::test;

namespace {

class AlertControllerTest : public ControllerTest {
protected:
    std::shared_ptr<ViewController> showRoot()
    {
        auto root = ViewController::create();
        root->view()->setBackgroundColor(Color::white());
        driver->window().setRootViewController(root);
        driver->runUntilIdle();
        return root;
    }
};

}

TEST_F(AlertControllerTest, AnAlertDismissesThenRunsTheTappedActionsHandler)
{
    auto root = showRoot();
    auto alert = AlertController::create("", "Turn on wireless data in settings", AlertControllerStyle::Alert);
    std::vector<std::string> ran;
    bool presenterFreeInHandler = false;
    alert->addAction(AlertAction::create("Set up", AlertActionStyle::Default, [&](AlertAction& a) {
        ran.push_back(a.title());
        // The presenter's state is recorded while the handler runs. Checked only at the end, it
        // would be null even if the handler had run before the dismissal finished.
        presenterFreeInHandler = root->presentedViewController() == nullptr;
    }));
    alert->addAction(AlertAction::create("Cancel", AlertActionStyle::Cancel, [&](AlertAction& a) { ran.push_back(a.title()); }));
    root->presentViewController(alert, true);
    driver->advance(1);

    // Two actions stand side by side, the cancel one on the left; the empty title
    // takes no room.
    auto setUp = driver->findByText("Set up");
    auto cancel = driver->findByText("Cancel");
    ASSERT_TRUE(setUp && cancel);
    // Cancel was added second, so its place on the left comes from its style and not from the
    // order of adding.
    EXPECT_LT(driver->centerOf(*cancel).x, driver->centerOf(*setUp).x);
    EXPECT_EQ(driver->centerOf(*cancel).y, driver->centerOf(*setUp).y);
    EXPECT_TRUE(alert->isAlertController());

    // A tap outside an alert does nothing.
    driver->tap(Point { 20, 100 });
    driver->advance(1);
    EXPECT_EQ(root->presentedViewController(), alert);

    driver->tap(*setUp);
    // The clock has not moved since the tap, so the dismissal animation is still under way and no
    // handler may have run yet.
    EXPECT_TRUE(ran.empty()) << "the handler waits for the dismissal";
    driver->advance(1);
    EXPECT_EQ(ran, (std::vector<std::string> { "Set up" }));
    EXPECT_TRUE(presenterFreeInHandler);
    EXPECT_TRUE(alert->isRemovedForGood());
}

TEST_F(AlertControllerTest, ADestructiveActionIsDrawnInRed)
{
    auto root = showRoot();
    auto alert = AlertController::create("Delete", "The file goes for good.", AlertControllerStyle::Alert);
    alert->addAction(AlertAction::create("Delete", AlertActionStyle::Destructive));
    alert->addAction(AlertAction::create("Keep", AlertActionStyle::Default));
    alert->addAction(AlertAction::create("Cancel", AlertActionStyle::Cancel));
    root->presentViewController(alert, false);
    auto shot = driver->screenshot(1);
    ASSERT_FALSE(shot.isError());
    // Buttons are looked up by action and not by text, because the alert's title is also "Delete"
    // and a text search could find that label instead.
    auto destructive = alert->buttonForAction(*alert->actions()[0]);
    auto keep = alert->buttonForAction(*alert->actions()[1]);
    ASSERT_TRUE(destructive && keep);
    auto inWindow = [&](const std::shared_ptr<Button>& b) { return b->convertRectToView(b->bounds(), &driver->window()); };
    EXPECT_TRUE(hasRedPixel(**shot, inWindow(destructive)));
    // The default button serves as the control: it shows that the red comes from the destructive
    // style and not from buttons in general.
    EXPECT_FALSE(hasRedPixel(**shot, inWindow(keep)));
    // Three actions stack, the cancel one last.
    EXPECT_LT(inWindow(keep).minY(), inWindow(alert->buttonForAction(*alert->actions()[2])).minY());
}

TEST_F(AlertControllerTest, AnActionSheetOnATabletIsAPopoverAnchoredAtItsSource)
{
    Screen::main().configure(Screen::tablet());
    // A new driver is made once the screen is a tablet, and showRoot must follow it because it
    // puts the root in the current driver's window.
    driver = std::make_unique<UITestDriver>();
    auto root = showRoot();
    auto source = View::create(Rect(100, 200, 80, 40));
    root->view()->addSubview(source);

    auto sheet = AlertController::create("Compress", "", AlertControllerStyle::ActionSheet);
    int cancelled = 0;
    sheet->addAction(AlertAction::create("Not Encrypt", AlertActionStyle::Default));
    sheet->addAction(AlertAction::create("Cancel", AlertActionStyle::Cancel, [&](AlertAction&) { ++cancelled; }));
    auto popover = sheet->popoverPresentationController();
    ASSERT_NE(popover, nullptr);
    popover->setSourceView(source);
    popover->sourceRect = source->bounds();
    root->presentViewController(sheet, false);

    EXPECT_EQ(popover->presentationStyle(), ModalPresentationStyle::Popover);
    EXPECT_EQ(popover->arrowDirection(), PopoverArrowDirectionUp);
    const Rect bubble = popover->bubbleFrame();
    // The source spans y 200 to 240 and x 100 to 180. The bubble must therefore start at 240 and,
    // by the two checks below, reach across the source's middle at x 140.
    EXPECT_EQ(bubble.minY(), 240) << "the arrow's tip touches the source's bottom edge";
    EXPECT_LE(bubble.minX(), 140);
    EXPECT_GE(bubble.maxX(), 140);
    EXPECT_EQ(sheet->buttonForAction(*sheet->actions()[1]), nullptr) << "a popover's cancel is a tap outside";
    EXPECT_NE(driver->findByText("Not Encrypt"), nullptr);

    // This point is well away from the bubble. The cancel action has no button here, yet its
    // handler must still run exactly once.
    driver->tap(Point { 900, 1200 });
    driver->advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(cancelled, 1);
}

TEST_F(AlertControllerTest, APhoneActionSheetKeepsCancelApartAndATapOutsideCancels)
{
    auto root = showRoot();
    auto sheet = AlertController::create("", "", AlertControllerStyle::ActionSheet);
    std::vector<std::string> ran;
    // The three actions share one handler that records the title, so the final list shows both
    // which action ran and that no other did.
    for (auto [title, style] : { std::pair { "New Folder", AlertActionStyle::Default },
             std::pair { "Paste", AlertActionStyle::Default }, std::pair { "Cancel", AlertActionStyle::Cancel } })
        sheet->addAction(AlertAction::create(title, style, [&](AlertAction& a) { ran.push_back(a.title()); }));
    // On a phone an action sheet has no popover controller at all, so code that anchors one must
    // check for null first.
    EXPECT_EQ(sheet->popoverPresentationController(), nullptr);
    root->presentViewController(sheet, true);
    driver->advance(1);

    auto paste = driver->findByText("Paste");
    auto cancel = driver->findByText("Cancel");
    ASSERT_TRUE(paste && cancel);
    const Rect pasteFrame = paste->convertRectToView(paste->bounds(), &driver->window());
    const Rect cancelFrame = cancel->convertRectToView(cancel->bounds(), &driver->window());
    EXPECT_GE(cancelFrame.minY() - pasteFrame.maxY(), 8) << "the cancel button stands apart";
    // The window is 844 points high and the bottom inset is 34, so the cancel button must end at
    // 810.
    EXPECT_EQ(cancelFrame.maxY(), 844 - 34) << "above the home indicator";

    driver->tap(Point { 200, 100 });
    driver->advance(1);
    EXPECT_EQ(ran, (std::vector<std::string> { "Cancel" }));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(AlertControllerTest, AnAlertsTextFieldsAreSetUpAndReadInTheHandler)
{
    auto root = showRoot();
    auto alert = AlertController::create("Rename", "", AlertControllerStyle::Alert);
    alert->addTextField([](TextField& field) {
        field.setPlaceholder("Name");
        field.setText("clip");
        field.setClearButtonMode(TextFieldViewMode::WhileEditing);
    });
    alert->addTextField([](TextField& field) {
        field.setPlaceholder("Password");
        field.setSecureTextEntry(true);
        field.keyboardType = KeyboardType::NumberPad;
    });
    std::string typed;
    alert->addAction(AlertAction::create("Cancel", AlertActionStyle::Cancel));
    alert->addAction(AlertAction::create("OK", AlertActionStyle::Default, [&](AlertAction&) {
        // The fields are read after the alert has been dismissed. That works because the test's
        // own pointer keeps the alert, and with it the text, alive.
        typed = alert->textFields()[0]->text() + "|" + alert->textFields()[1]->text();
    }));
    root->presentViewController(alert, true);
    driver->advance(1);

    ASSERT_EQ(alert->textFields().size(), 2u);
    EXPECT_TRUE(alert->textFields()[0]->isFirstResponder()) << "the first field takes the focus";
    EXPECT_TRUE(alert->textFields()[1]->isSecureTextEntry());
    // Typing goes to the first responder, here the first field, and adds to its preset text:
    // "clip" becomes "clip_v2". The second field has to be tapped before it can receive "12a3",
    // from which the number pad drops the letter and leaves "123".
    driver->type("_v2");
    driver->tap(*alert->textFields()[1]);
    driver->type("12a3");
    driver->advance(1);
    // The field's superview is the box that holds it, and its bottom edge is what must clear the
    // top of the keyboard.
    const Rect box = alert->textFields()[0]->superview()->frame();
    ASSERT_TRUE(Keyboard::shared().isVisible());
    EXPECT_LE(box.maxY(), Keyboard::shared().frame().minY()) << "the alert stands above the keyboard";

    driver->tap(*driver->findByText("OK"));
    driver->advance(1);
    EXPECT_EQ(typed, "clip_v2|123") << "a number pad types digits only";
    EXPECT_FALSE(Keyboard::shared().isVisible()) << "the keyboard leaves with the alert";
}
