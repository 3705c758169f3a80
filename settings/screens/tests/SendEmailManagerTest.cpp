// The feedback mail (subject, body, the composer and its results, the fallback without
// a mail account) and the "Tell a friend" share sheet.

#include "SettingsScreenFixture.h"
#include "SettingsTestHelpers.h"
#include "frame/base/ZKDeviceHardware.h"
#include "frame/hub/ZKServicePromptPresenter.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/services/RatingComponent.h"
#include "platform/services/URLOpener.h"
#include "platform/ui/ActivityType.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "settings/screens/ZKSendEmailManager.h"
#include "settings/screens/ZKSettingsEorsViewController.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Runs the feedback mail and share code with its two ways out replaced: prompts land in presenter,
// where a test answers them by button name, and URLs handed to the desktop land in launched. Tests
// set names, addresses or device settings, call the manager, then read these records or the window
// that ScreenFixture drives. The manager is fetched while the fixture is built, before SetUp, and
// TearDown resets the shared one.
struct SendEmail : settingstest::ScreenFixture {
    std::shared_ptr<ZKSendEmailManager> manager = ZKSendEmailManager::sharedInstance();
    std::shared_ptr<settingstest::RecordingPresenter> presenter = std::make_shared<settingstest::RecordingPresenter>();
    std::vector<std::vector<std::string>> launched;

    // ScreenFixture defines no SetUp of its own, so nothing is lost by not calling it. The name
    // and address are written again before each test, because a test may change them on the shared
    // configuration.
    void SetUp() override
    {
        tov::PromptPresenter::setDefaultPresenter(presenter);
        // Reports success at once, inside the call, so no outside program starts and the code that
        // waits for the result goes on without a real opener.
        tov::URLOpener::shared()->setLauncher([this](const std::vector<std::string>& arguments, std::function<void(bool)> finished) {
            launched.push_back(arguments);
            finished(true);
        });
        ZKSettingsConfig::shareInstance()->fadebackAppName = "Brimvale";
        ZKSettingsConfig::shareInstance()->fadebackEmail = "support@example.com";
    }
    // The bundle path is process-wide, and the subject test points it at a folder of its own;
    // clearing it gives the following tests the normal bundle again.
    void TearDown() override
    {
        ZKSendEmailManager::resetSharedInstance();
        tov::Bundle::setMainBundlePath(std::nullopt);
    }
};

}

TEST_F(SendEmail, TheSubjectNamesTheProductTheLanguageAndTheVersion)
{
    EXPECT_EQ(manager, ZKSendEmailManager::sharedInstance());
    EXPECT_EQ(manager->fadebackEmailSubject(), "Brimvale(en)1.0.0");
    ZKSettingsConfig::shareInstance()->fadebackAppName = "";
    EXPECT_EQ(manager->fadebackEmailSubject(), "Tovanique(en)1.0.0") << "the display name stands in";

    // This bundle description has a bundle name and a version but no display name. The same
    // manager answered with 1.0.0 a moment ago and must now answer 2.4.1, so the subject has to be
    // built from the main bundle at the time of the call.
    const auto folder = tov::Sandbox::current()->home() / "OtherBundle";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Info.json") << R"({"CFBundleName": "Named", "CFBundleShortVersionString": "2.4.1"})";
    tov::Bundle::setMainBundlePath(folder.string());
    EXPECT_EQ(manager->fadebackEmailSubject(), "Named(en)2.4.1") << "without a display name, the bundle name";
}

TEST_F(SendEmail, TheBodyLeavesSixLinesForTheUserAboveTheDeviceLines)
{
    // The six line ends at the front are the room for the user's text. Model and system version
    // differ between machines, so the expected text takes them from the same sources.
    EXPECT_EQ(manager->feedbackEmailContent(), "\n\n\n\n\n\nAppName:Brimvale\nOSLocale:en\nDevice:" + ZKDeviceHardware::modelName() + "\nOSVersion:" + tov::Device::current().systemVersion + "\n");
}

TEST_F(SendEmail, EachEndingOfTheComposerClosesItAndOnlySendingOrFailingSaysSo)
{
    // settings are device settings applied before the mail is opened, and tip is the message
    // expected afterwards; a null tip means that neither message may appear.
    struct Case {
        const char* button;
        std::map<std::string, std::string> settings;
        const char* tip;
    };
    const Case cases[] = {
        { "Send", {}, "Email sent successfully" },
        { "Send", { { "mail_send_fails", "1" } }, "Failed to send Email" },
        { "Cancel", {}, nullptr },
        { "Save Draft", {}, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.tip ? c.tip : ""));
        settingstest::setDeviceSettings(c.settings);
        showInNavigation(ZKSettingsEorsViewController::create());
        manager->sendBrimvaleAppFeedbackEmail();
        ASSERT_EQ(presenter->shown.size(), 1u);
        const auto& request = presenter->shown.back().request;
        EXPECT_EQ(request.kind, tov::PromptRequest::Kind::FullScreen);
        EXPECT_EQ(request.title, "Brimvale(en)1.0.0");
        EXPECT_TRUE(request.message.starts_with("To: support@example.com\r\n"));
        EXPECT_TRUE(manager->composer());
        presenter->choose("mail", c.button);
        // Long enough for the composer to go and the message to come up, and well short of the two
        // seconds the message stays.
        driver->advance(0.3);
        EXPECT_FALSE(manager->composer()) << "the composer is closed";
        // Both lines compare "not found" with "not expected". For Cancel the tip is null, the
        // right side is true and the label must be missing; for a successful Send it is false here
        // and the label must be there. The null test comes first because a std::string cannot be
        // built from a null pointer.
        EXPECT_EQ(driver->findVisible("Email sent successfully").empty(), !(c.tip && std::string(c.tip) == "Email sent successfully"));
        EXPECT_EQ(driver->findVisible("Failed to send Email").empty(), !(c.tip && std::string(c.tip) == "Failed to send Email"));
        driver->advance(2.0);
        settle();
        EXPECT_TRUE(driver->findVisible("Email sent successfully").empty() && driver->findVisible("Failed to send Email").empty())
            << "the tip goes after two seconds";
        presenter->shown.clear();
    }
}

TEST_F(SendEmail, WhatTheUserTypesIntoTheBodyGoesOutAboveTheDeviceLines)
{
    // The app's own page for the composer, typed into through the window.
    tov::PromptPresenter::setDefaultPresenter(ZKServicePromptPresenter::create());
    showInNavigation(ZKSettingsEorsViewController::create());
    manager->sendBrimvaleAppFeedbackEmail();
    settle();
    // Gives null both when no view has the identifier and when the view is not a text field, so
    // the one assertion below covers both.
    auto field = [&](const std::string& identifier) {
        auto found = driver->findAll([&](const tov::View& view) { return view.accessibilityIdentifier == identifier; });
        return found.empty() ? nullptr : std::dynamic_pointer_cast<tov::TextField>(found.front());
    };
    auto subject = field("prompt.field.0");
    auto body = field("prompt.field.1");
    ASSERT_TRUE(subject && body) << "the composer shows its subject and body";
    EXPECT_EQ(subject->text(), "Brimvale(en)1.0.0");
    driver->tap(*subject);
    driver->type(" export");
    // Typed text goes to the field tapped last, so the order of taps and typing matters: the
    // subject gets its addition after the prepared text, the body its sentence above the device
    // lines.
    driver->tap(*body);
    driver->type("The export stops at 40%\n");
    settle();
    auto send = driver->findAll([](const tov::View& view) { return view.accessibilityIdentifier == "prompt.button.0"; });
    ASSERT_EQ(send.size(), 1u);
    driver->tap(*send.front());
    settle();
    driver->advance(0.3);
    EXPECT_FALSE(manager->composer());
    EXPECT_FALSE(driver->findVisible("Email sent successfully").empty());

    // A sent mail ends as a file in this folder. The iterator throws if the folder is missing, so
    // a mail that was not written fails here too.
    const auto outbox = tov::Sandbox::current()->libraryDirectory() / "Mail" / "Outbox";
    std::vector<std::filesystem::path> sent;
    for (const auto& entry : std::filesystem::directory_iterator(outbox))
        sent.push_back(entry.path());
    ASSERT_EQ(sent.size(), 1u);
    std::ifstream stream(sent.front(), std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    EXPECT_NE(text.str().find("Subject: Brimvale(en)1.0.0 export\r\n"), std::string::npos) << text.str();
    // A blank line ends the mail's headers, then come the typed words. Six line ends stand between
    // them and AppName, and the prepared \n have become \r\n on the way out.
    const std::string sentBody = "\r\n\r\nThe export stops at 40%\r\n\r\n\r\n\r\n\r\n\r\nAppName:Brimvale\r\n";
    EXPECT_NE(text.str().find(sentBody), std::string::npos) << "the typed words, then the six prepared lines and the device lines:\n"
                                                            << text.str();
    tov::PromptPresenter::setDefaultPresenter(presenter);
}

TEST_F(SendEmail, AnEmptyRecipientOpensTheComposerWithoutOneAndNoMailAccountHandsMailtoToTheDesktop)
{
    showInNavigation(ZKSettingsEorsViewController::create());
    ZKSettingsConfig::shareInstance()->fadebackEmail = "";
    manager->sendBrimvaleAppFeedbackEmail();
    ASSERT_EQ(presenter->shown.size(), 1u);
    EXPECT_TRUE(presenter->shown.back().request.message.starts_with("To: \r\n"));
    presenter->choose("mail", "Cancel");
    presenter->shown.clear();

    // With this setting the mail is not composed in the app, and a mailto URL goes to the launcher
    // instead. The list was emptied just above, so an empty list afterwards proves that the second
    // call showed no prompt.
    settingstest::setDeviceSettings({ { "mail_can_send", "false" } });
    manager->sendBrimvaleAppFeedbackEmail();
    tov::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(presenter->shown.empty());
    EXPECT_FALSE(manager->composer());
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].back(), "mailto:");
    EXPECT_EQ(launched[0].size(), 2u) << "the URL is one argument of the opener, never a shell line";
}

TEST_F(SendEmail, TheShareSheetOffersTheRecommendationTheLinkAndTheIcon)
{
    for (bool knownToTheStore : { true, false }) {
        SCOPED_TRACE(knownToTheStore ? "store name" : "application name");
        settingstest::setDeviceSettings(knownToTheStore ? std::map<std::string, std::string> { { tov::RatingComponent::kTrackNameKey, "Brimvale Pro" } }
                                                        : std::map<std::string, std::string> {});
        auto hub = ZKSettingsConfig::shareInstance();
        hub->liteVersionAppId = "1598327702";
        // Called after the store name and the id are set, so that both are there when it runs; the
        // expected text then shows which name was taken.
        hub->initInfoForRate();
        showInNavigation(ZKSettingsEorsViewController::create());
        // The callback writes to this local by reference, so the sheet has to be finished within
        // the round, as the cancel below does.
        bool completed = false;
        manager->shareBrimvaleAppThroughSystemActivityViewFromSourceViewComplete(nullptr, [&](bool done) { completed = done; });
        settle();
        auto sheet = std::dynamic_pointer_cast<tov::ActivityViewController>(navigation->presentedViewController());
        ASSERT_TRUE(sheet);
        const auto& items = sheet->activityItems();
        ASSERT_EQ(items.size(), 4u);
        EXPECT_EQ(items[0].string, "Share a useful app");
        EXPECT_EQ(items[1].string, std::string("Share a useful app, ") + (knownToTheStore ? "Brimvale Pro" : hub->applicationName()));
        EXPECT_EQ(items[2].kind, tov::ActivityItem::Kind::URL);
        EXPECT_EQ(items[2].string, "https://apps.apple.com/app/id1598327702");
        auto link = tov::URLOpener::storeLink(items[2].string);
        ASSERT_TRUE(link) << "a link the store opens";
        EXPECT_EQ(link->identifier, "1598327702");
        EXPECT_EQ(items[3].kind, tov::ActivityItem::Kind::Image);
        ASSERT_TRUE(items[3].imageValue);
        EXPECT_EQ(items[3].imageValue->size(), (tov::Size { 180, 180 }));
        EXPECT_EQ(sheet->excludedActivityTypes,
            (std::vector<std::string> { tov::ActivityType::Print, tov::ActivityType::CopyToPasteboard, tov::ActivityType::AssignToContact,
                tov::ActivityType::SaveToCameraRoll, tov::ActivityType::OpenInIBooks, tov::ActivityType::AddToReadingList }));
        EXPECT_EQ(sheet->availableActivityTypes(), std::vector<std::string> { tov::ActivityType::SaveToFiles });
        sheet->cancel();
        settle();
        EXPECT_FALSE(completed);
        EXPECT_FALSE(navigation->presentedViewController());
    }
}

// The row passes itself as the anchor on every device: a phone shows the sheet from
// the bottom (the anchor unused), a tablet as a popover pointing at the row.
TEST_F(SendEmail, TheTellAFriendRowOpensTheShareSheetFromTheBottomOnAPhoneAndAtTheRowOnATablet)
{
    for (bool tablet : { false, true }) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        tov::Screen::main().configure(tablet ? tov::Screen::tablet() : tov::Screen::phone());
        auto screen = ZKSettingsEorsViewController::create();
        showInNavigation(screen, tablet ? tov::Size { 1024, 1366 } : tov::Size { 390, 844 });
        auto table = screen->tableView();
        // Row 0 of section 2. The next check ties this position to the row's identity, so a
        // reordered table stops the test here instead of tapping another row.
        const tov::IndexPath path = tov::IndexPath::forRow(0, 2);
        ASSERT_EQ(screen->itemForIndexPath(path)->row, ZKCommonSettingsViewController::Row::ShareToFriend);
        table->scrollToRowAtIndexPath(path, tov::TableViewScrollPosition::Middle, false);
        window->layoutIfNeeded();
        auto row = table->cellForRowAtIndexPath(path);
        ASSERT_TRUE(row);
        driver->tap(*row);
        settle();
        auto sheet = std::dynamic_pointer_cast<tov::ActivityViewController>(navigation->presentedViewController());
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(sheet->popoverPresentationController());
        EXPECT_EQ(sheet->popoverPresentationController()->sourceView(), row);
        EXPECT_EQ(sheet->popoverPresentationController()->sourceRect, row->bounds());
        EXPECT_EQ(sheet->presentationController()->presentationStyle(),
            tablet ? tov::ModalPresentationStyle::Popover : tov::ModalPresentationStyle::Custom);
        ASSERT_TRUE(driver->findByText("Save to Files"));
        // Window coordinates, to judge where the sheet stands. On the tablet the row must end
        // above 1266 of 1366 points; on the phone it must begin below 422 of 844.
        const tov::Rect rowOnScreen = driver->findByText("Save to Files")->convertRectToView(driver->findByText("Save to Files")->bounds(), window.get());
        if (tablet)
            EXPECT_LT(rowOnScreen.maxY(), 1366 - 100) << "a popover, not a panel at the bottom";
        else
            EXPECT_GT(rowOnScreen.minY(), 844 / 2) << "the panel stands at the bottom of the phone";
        sheet->cancel();
        settle();
        EXPECT_FALSE(navigation->presentedViewController());
    }
}
