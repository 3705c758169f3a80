/*
 * Exercises the picker's navigation controller from its options to its closing. Options are set
 * directly and read back from the controller, the shared configuration and the image service,
 * which hold some of them jointly. The access tests start from different authorization states and
 * follow the tip, the Setting button, the poll and the screens on the navigation stack as the
 * answer arrives. The remaining tests step a controlled clock to time the HUD, and close the
 * picker to check when the delegate hears of it and who still owns the picker.
 */
#include "picker/screens/FenwaAlbumPickerController.h"
#include "picker/screens/tests/PickerScreenTestSupport.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/services/PhotoAccessSettingsViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace {

using picker_test::PickerScreens;

TEST_F(PickerScreens, OptionsOutOfRangeAreClampedAndTheSelectionLimitDecidesTheSelectButtons)
{
    openLibrary();
    struct Case {
        int64_t columns;
        int64_t expected;
    };
    // The accepted range is 2 to 6: 1 is raised to 2, 7 is lowered to 6, and the values between
    // pass unchanged. The service is shared, so each picker made here replaces the column number
    // the previous one left there.
    for (const auto& c : std::vector<Case> { { 1, 2 }, { 2, 2 }, { 3, 3 }, { 5, 5 }, { 6, 6 }, { 7, 6 } }) {
        SCOPED_TRACE(testing::Message() << "columns " << c.columns);
        auto made = ZKOSFenwaImagePickerIccpController::initWithMaxImagesCountColumnNumberDelegate(9, c.columns, delegate);
        EXPECT_EQ(made->columnNumber(), c.expected);
        EXPECT_EQ(made->albumPickerController()->columnNumber, c.expected) << "the album list gets the clamped value";
        EXPECT_EQ(ZKOSFenwaImageIccpManager::manager()->columnNumber(), c.expected);
    }

    auto made = ZKOSFenwaImagePickerIccpController::create();
    struct Timeout {
        int64_t given;
        int64_t expected;
    };
    // Limits are 5 and 600 seconds. Zero and negative values become 5, and 601 becomes 600, so a
    // HUD cannot be given a time-out that ends at once.
    for (const auto& t : std::vector<Timeout> { { 0, 5 }, { 5, 5 }, { 30, 30 }, { 600, 600 }, { 601, 600 }, { -4, 5 } }) {
        SCOPED_TRACE(testing::Message() << "timeout " << t.given);
        made->setTimeout(t.given);
        EXPECT_EQ(made->timeout(), t.expected);
    }
    // The preview width is held between 500 and 800, and the service must receive the clamped
    // number, not the given one.
    for (const auto& [given, expected] : std::vector<std::pair<double, double>> { { 400, 500 }, { 650, 650 }, { 900, 800 } }) {
        made->setPhotoPreviewMaxWidth(given);
        EXPECT_EQ(made->photoPreviewMaxWidth(), expected);
        EXPECT_EQ(ZKOSFenwaImageIccpManager::manager()->photoPreviewMaxWidth(), expected);
    }

    struct Maximum {
        int64_t given;
        int64_t expected;
        bool showSelectBtn;
    };
    // A maximum of zero or less does not mean "none" but falls back to 9. A maximum of 1 starts
    // without select buttons, while 2 is the smallest that needs them.
    for (const auto& m : std::vector<Maximum> { { 0, 9, true }, { -3, 9, true }, { 1, 1, false }, { 2, 2, true } }) {
        SCOPED_TRACE(testing::Message() << "maximum " << m.given);
        auto picker = ZKOSFenwaImagePickerIccpController::initWithMaxImagesCountColumnNumberDelegate(m.given, 3, delegate);
        EXPECT_EQ(picker->maxImagesCount(), m.expected);
        EXPECT_EQ(picker->showSelectBtn(), m.showSelectBtn);
        // Switching the buttons off has no effect when several items may be picked: with a maximum
        // of 9 the getter still answers true, with 1 it answers false.
        picker->setShowSelectBtn(false);
        EXPECT_EQ(picker->showSelectBtn(), m.expected > 1) << "several items are only picked with select buttons";
        // Cropping works on a single picture, so the request is kept for a maximum of 1 and
        // dropped for 2 or 9.
        picker->setAllowCrop(true);
        EXPECT_EQ(picker->allowCrop(), m.expected < 2);
    }

    // What recording and taking pictures change (the grid's camera cell) is checked
    // with the grid.
    made->setAllowPickingVideo(false);
    // Forbidding a kind of media also withdraws the option to capture it: videos take
    // allowTakeVideo with them, and pictures take allowTakePicture.
    EXPECT_FALSE(made->allowTakeVideo);
    EXPECT_FALSE(FenwaImagePickerConfig::sharedInstance()->allowPickingVideo()) << "the shared configuration follows";
    made->setAllowPickingImage(false);
    EXPECT_FALSE(made->allowTakePicture);
    EXPECT_FALSE(FenwaImagePickerConfig::sharedInstance()->allowPickingImage());
}

TEST_F(PickerScreens, TheHUDCountsItsShowingsAndItsTimeOutRunsFromTheLastOne)
{
    openLibrary();
    auto made = makePicker(1, true, false);
    present(made);
    made->setTimeout(30);
    // The album list's first load showed the HUD; let its time-out pass.
    driver->advance(31);
    // The counts below are absolute, so a showing left over from the album list would shift each
    // of them by one.
    ASSERT_EQ(made->HUDTimeoutCount(), 0);

    // Two showings and one hide: gone at once; the two time-outs only bring the count back.
    made->showProgressHUD();
    made->showProgressHUD();
    EXPECT_TRUE(made->isProgressHUDShown());
    EXPECT_EQ(made->HUDTimeoutCount(), 2);
    made->hideProgressHUD();
    EXPECT_FALSE(made->isProgressHUDShown());
    driver->advance(31);
    EXPECT_EQ(made->HUDTimeoutCount(), 0);
    EXPECT_FALSE(made->isProgressHUDShown());

    // Shown twice, 10 s apart, never hidden: it goes 30 s after the second showing.
    made->showProgressHUD();
    driver->advance(10);
    made->showProgressHUD();
    // Now 30.5 s after the first showing and 20.5 s after the second. The first time-out has
    // lowered the count from 2 to 1, which is not enough to take the HUD away.
    driver->advance(20.5);
    EXPECT_TRUE(made->isProgressHUDShown()) << "30 s after the first showing the second one still holds it";
    EXPECT_EQ(made->HUDTimeoutCount(), 1);
    // At 40.5 s the second showing's own 30 s, counted from 10 s, have passed too; the count
    // reaches zero and the HUD goes.
    driver->advance(10);
    EXPECT_FALSE(made->isProgressHUDShown());
    EXPECT_EQ(made->HUDTimeoutCount(), 0);

    // While shown it blocks touches below the navigation bar.
    made->showProgressHUD();
    driver->runUntilIdle();
    auto hud = driver->findByIdentifier("picker.progressHUD");
    ASSERT_NE(hud, nullptr);
    EXPECT_GE(hud->frame().minY(), made->navigationBar()->frame().maxY() - 0.5);
    // The window and the HUD must find the same view for one point on the screen. The HUD's
    // hitTest takes its own coordinates, so its top edge is subtracted from y = 400.
    EXPECT_EQ(driver->window().hitTest({ 200, 400 }, nullptr), hud->hitTest({ 200, 400 - hud->frame().minY() }, nullptr));
}

TEST_F(PickerScreens, RefusedAccessKeepsTheTipAndAnEmptyAlbumList)
{
    configuration.initialAuthorization = tov::AuthorizationStatus::NotDetermined;
    openLibrary();
    auto prompt = std::make_shared<tov::test::FixedAuthorizationPrompt>(tov::AuthorizationAnswer { tov::AuthorizationStatus::Denied });
    // Holding the reply keeps access undetermined for as long as the test needs, so the tip and
    // the running poll can be checked before the refusal is delivered by hand.
    prompt->holdReply = true;
    library->setAuthorizationPrompt(prompt);

    auto made = makePicker(1, true);
    present(made);
    ASSERT_NE(made->tipLabel(), nullptr);
    EXPECT_NE(made->tipLabel()->text().find("to access your album"), std::string::npos) << made->tipLabel()->text();
    EXPECT_EQ(made->tipLabel()->frame().minY(), 120);
    EXPECT_EQ(made->settingBtn()->frame().minY(), 180);
    EXPECT_TRUE(made->isPollingAccess());
    EXPECT_EQ(made->viewControllers().size(), 1u) << "no grid while access is undetermined";

    // The held reply can be called only after the picker has actually asked, so this wait must
    // come first.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return prompt->asked > 0; }));
    prompt->heldReply(prompt->answer());
    driver->advance(0.5);
    // A refusal is a final answer: polling ends although the tip stays, unlike the granted case,
    // where both go.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return !made->isPollingAccess(); }));
    driver->advance(0.5);
    EXPECT_NE(made->tipLabel(), nullptr) << "a refusal leaves the tip";
    EXPECT_EQ(made->viewControllers().size(), 1u);
    EXPECT_EQ(made->albumPickerController()->tableView(), nullptr) << "the album list lists nothing without access";
}

TEST_F(PickerScreens, ALibraryWhoseIndexCannotBeReadIsSaidSoNotTakenForRefusedAccess)
{
    // The current device's library, with an index that is no database.
    auto photos = tov::Sandbox::current()->photosDirectory();
    // The test writes the index itself, so the directory has to exist first; the stream would
    // otherwise fail to open and leave no broken file behind.
    std::filesystem::create_directories(photos);
    std::ofstream(photos / "Photos.sqlite") << std::string(8192, 'x');
    // Drops the library object held so far, so that presenting the picker has to deal with the
    // file just written.
    tov::PhotoLibrary::setSharedPhotoLibrary(nullptr);
    std::vector<std::string> lines;
    // The sink captures a local vector by reference and is therefore removed again right after
    // presenting, before the vector goes out of scope.
    tov::setLogSink([&](const std::string& line) { lines.push_back(line); });

    auto made = makePicker(1, true);
    present(made);
    tov::setLogSink(nullptr);
    ASSERT_NE(made->tipLabel(), nullptr);
    EXPECT_EQ(made->tipLabel()->text(), "The photo library could not be read.");
    EXPECT_EQ(made->settingBtn(), nullptr) << "no setting can help";
    EXPECT_FALSE(made->isPollingAccess());
    const std::string index = (photos / "Photos.sqlite").string();
    // The message must start the line, hence the comparison with position 0, while the path may
    // stand anywhere in it.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find("Picker: the photo library could not be read") == 0 && line.find(index) != std::string::npos; }))
        << "the log names the index";
    // Removes the broken index so that it does not outlast this test.
    std::filesystem::remove(photos / "Photos.sqlite");
}

TEST_F(PickerScreens, GrantingAccessRemovesTheTipAndPushesTheGridWithoutReopening)
{
    openLibrary();
    addVideo("clip.mov");
    // Access is taken back only after the video has been added, so the library already has
    // something to show when permission returns.
    ASSERT_FALSE(library->setAuthorization(tov::AuthorizationStatus::NotDetermined).isError());
    auto prompt = std::make_shared<tov::test::FixedAuthorizationPrompt>(tov::AuthorizationAnswer { tov::AuthorizationStatus::Authorized });
    prompt->holdReply = true;
    library->setAuthorizationPrompt(prompt);

    auto made = makePicker(1, true);
    present(made);
    ASSERT_NE(made->tipLabel(), nullptr);
    ASSERT_TRUE(tov::test::runMainUntil([&] { return prompt->asked > 0; }));
    prompt->heldReply(prompt->answer());
    // The 0.2-second poll notices the answer.
    for (int i = 0; i < 50 && made->tipLabel(); ++i)
        driver->advance(0.2);
    // The loop before this stops as soon as the tip is gone, or after 50 steps of 0.2 s, which is
    // 10 s of test time. This check tells the two endings apart.
    ASSERT_EQ(made->tipLabel(), nullptr);
    ASSERT_NE(grid(), nullptr);
    EXPECT_EQ(made->tipLabel(), nullptr);
    EXPECT_FALSE(made->isPollingAccess());
    // The grid is pushed before its contents are known to be loaded, so the names are compared
    // only after this wait.
    waitForGrid();
    EXPECT_EQ(gridNames(), std::vector<std::string> { "clip.mov" });
}

TEST_F(PickerScreens, LimitedAccessOpensTheGridUnderTheTipAndFullAccessRemovesItOnTheNextPoll)
{
    configuration.initialAuthorization = tov::AuthorizationStatus::Limited;
    // Limited access is granted by original file name, so the name here must match the video added
    // below or the grid would have nothing to list.
    configuration.limitedOriginalFilenames = { "shared.mov" };
    openLibrary();
    addVideo("shared.mov");
    auto made = makePicker(1, true);
    present(made);
    ASSERT_NE(grid(), nullptr) << "limited access opens the grid at once";
    ASSERT_NE(made->tipLabel(), nullptr);
    // With a navigation stack already showing the grid, the tip sits 44 points below the safe area
    // and the button 60 points below the tip, the same distance as between 120 and 180 on the
    // refused screen.
    const double top = driver->window().windowSafeAreaInsets().top;
    EXPECT_EQ(made->tipLabel()->frame().minY(), top + 44);
    EXPECT_EQ(made->settingBtn()->frame().minY(), top + 104);
    // The grid measures from its own view's safe area, not the window's.
    EXPECT_EQ(grid()->collectionView()->frame().minY(), grid()->view()->safeAreaInsets().top + 104)
        << "the grid keeps room for the tip";

    // The Setting button opens the device's photo-access page; full access there
    // removes the tip within one poll.
    driver->tap(*made->settingBtn());
    driver->advance(1);
    auto settings = std::dynamic_pointer_cast<tov::PhotoAccessSettingsViewController>(made->presentedViewController());
    ASSERT_NE(settings, nullptr);
    driver->tap(*driver->findByIdentifier("settings.photos.full"));
    EXPECT_EQ(settings->currentStatus(), tov::AuthorizationStatus::Authorized);
    // Slightly longer than the 0.2-second poll, so one check is certain to fall inside it. The
    // settings page is still open at this point, which shows that the tip does not wait for it to
    // close.
    driver->advance(0.25);
    EXPECT_EQ(made->tipLabel(), nullptr);
    EXPECT_FALSE(made->isPollingAccess());
    driver->tap(*driver->findByIdentifier("settings.photos.done"));
    driver->advance(1);
    EXPECT_EQ(made->presentedViewController(), nullptr);
}

TEST_F(PickerScreens, WithoutThePushFlagTheAlbumListIsTheFirstScreen)
{
    openLibrary();
    addVideo("clip.mov");
    auto made = makePicker(9, true, false, 2);
    present(made);
    // A single controller on the stack means that the grid was not pushed on top of the album
    // list.
    EXPECT_EQ(made->viewControllers().size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<FenwaAlbumPickerController>(made->topViewController()), nullptr);
}

TEST_F(PickerScreens, CloseDismissesThePickerFirstAndThenTellsTheDelegate)
{
    openLibrary();
    addVideo("clip.mov");
    auto made = makePicker(1, true);
    present(made);
    driver->tap(*driver->findByIdentifier("picker.close"));
    driver->advance(1);
    EXPECT_EQ(host->presentedViewController(), nullptr);
    // Comparing the whole list proves that cancel is reported once and that nothing else is. It is
    // an ASSERT because the next line reads the entry recorded with that first call.
    ASSERT_EQ(delegate->calls, std::vector<std::string> { "cancel" });
    EXPECT_FALSE(delegate->pickerStillPresented[0]);
}

}

namespace {

// Lets go of the picker from inside its report, as a presenting screen may.
class ReleasingDelegate : public FenwaImagePickerControllerDelegate {
public:
    // Reads the class name before letting go, because the reset may destroy the picker and leave
    // the reference dangling.
    void fenwa_imagePickerControllerDidCancel(ZKOSFenwaImagePickerIccpController& picker) override
    {
        ++cancelled;
        title = picker.className();
        held.reset();
    }
    int cancelled { 0 };
    std::string title;
    // Owns the picker until the report arrives. The test fills it after presenting and then gives
    // up its own references.
    std::shared_ptr<ZKOSFenwaImagePickerIccpController> held;
};

TEST_F(PickerScreens, TheDelegateMayReleaseThePickerInsideItsReport)
{
    openLibrary();
    addVideo("clip.mov");
    auto releasing = std::make_shared<ReleasingDelegate>();
    auto made = makePicker(1, true);
    made->setPickerDelegate(releasing);
    present(made);
    releasing->held = made;
    // Watches the picker without keeping it alive. Both the local pointer and the fixture's copy
    // have to be reset, since either one would keep the picker from ever expiring.
    std::weak_ptr<ZKOSFenwaImagePickerIccpController> weak = made;
    made.reset();
    picker.reset();
    driver->tap(*driver->findByIdentifier("picker.close"));
    driver->advance(1);
    EXPECT_EQ(releasing->cancelled, 1);
    EXPECT_EQ(releasing->title, "ZKOSFenwaImagePickerIccpController");
    // Lets work still queued on the main loop finish, since it may hold the picker a little longer
    // than the report itself.
    driver->runUntilIdle();
    EXPECT_TRUE(weak.expired()) << "the picker goes once its report is over";
}

}

namespace {

// An option the service or the cells read lives in one place: a value written there
// (by another picker, or by the service's own callers) is what the controller answers.
TEST_F(PickerScreens, SharedOptionsAreHeldOnceInTheConfigurationAndTheService)
{
    openLibrary();
    auto picker = ZKOSFenwaImagePickerIccpController::create();
    auto config = FenwaImagePickerConfig::sharedInstance();
    auto service = ZKOSFenwaImageIccpManager::manager();
    // Each row pairs a write made behind the controller's back with a read through the controller.
    // The first three go to the configuration and the last three to the service; a controller with
    // its own copy would answer with the old value.
    const struct {
        const char* name;
        std::function<void()> writeElsewhere;
        std::function<bool()> controllerSees;
    } cases[] = {
        { "allowPickingVideo", [&] { config->setAllowPickingVideo(false); }, [&] { return !picker->allowPickingVideo(); } },
        { "showSelectedIndex", [&] { config->setShowSelectedIndex(true); }, [&] { return picker->showSelectedIndex(); } },
        { "needFixComposition", [&] { config->setNeedFixComposition(true); }, [&] { return picker->needFixComposition(); } },
        { "hideWhenCanNotSelect", [&] { service->setHideWhenCanNotSelect(true); }, [&] { return picker->hideWhenCanNotSelect(); } },
        { "minPhotoWidthSelectable", [&] { service->setMinPhotoWidthSelectable(321); }, [&] { return picker->minPhotoWidthSelectable() == 321; } },
        { "photoWidth", [&] { service->setPhotoWidth(640); }, [&] { return picker->photoWidth() == 640; } },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        entry.writeElsewhere();
        EXPECT_TRUE(entry.controllerSees());
    }
    // The opposite direction: a value set on the controller must be readable at the place that
    // owns it.
    picker->setShowPhotoCannotSelectLayer(true);
    EXPECT_TRUE(config->showPhotoCannotSelectLayer());
    picker->setMinPhotoHeightSelectable(99);
    EXPECT_EQ(service->minPhotoHeightSelectable(), 99);
}

}
