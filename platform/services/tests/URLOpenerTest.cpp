/*
 * Checks where a URL goes once it is opened: a store link to the in-app store page, the settings
 * URL to the settings page, other accepted links to an external program, and refused ones nowhere.
 * Presenters and a replaceable launcher record what would have been shown or started, while one
 * test runs real scripts instead. Opened captures the result, which arrives through the run loop,
 * so the loop has to be driven before it is read. The opener and the store page are shared
 * instances, so callbacks that capture a test's locals must not be called after that test.
 */
#include "platform/services/URLOpener.h"
#include "platform/services/StoreProductPage.h"

#include "ServicesTestSupport.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/TemporaryDeviceHome.h"
#include "platform/foundation/testing/TestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

using namespace tov;

namespace {

// A URL a shell would split, quote-strip and run commands from.
const std::string kHostileURL = "https://example.com/a b/c?q=\"quoted\"&r='single';$(touch pwned) `touch pwned2` | rm -rf x";

// Keeps called apart from opened, because opened == false alone could mean a refusal or an answer
// that has not arrived yet. The completion points back at this object, which must stay alive until
// it runs.
struct Opened {
    bool called { false };
    bool opened { false };
    URLOpener::Completion completion()
    {
        return [this](bool result) {
            called = true;
            opened = result;
        };
    }
};

std::string readFile(const std::filesystem::path& path)
{
    // Read as binary so the bytes compare exactly. A file that cannot be opened yields an empty
    // string, so a script that never ran shows up as a mismatch.
    std::ifstream stream(path, std::ios::binary);
    std::stringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

} // namespace

TEST(URLOpener, RecognisesStoreLinks)
{
    struct Case {
        const char* url;
        std::optional<std::string> identifier;
        StorePageKind kind;
    };
    // The rows pin the matching rules: scheme and host ignore case, the query and fragment are not
    // part of the identifier, digits must follow "id", and the host must match as a whole, so
    // apps.apple.com.evil.example is no store. The kind in the nullopt rows is never compared.
    const Case cases[] = {
        { "itms-apps://itunes.apple.com/app/id1234567", "1234567", StorePageKind::Product },
        { "itms-apps://itunes.apple.com/app/id42?action=write-review", "42", StorePageKind::WriteReview },
        { "https://apps.apple.com/us/app/some-name/id987", "987", StorePageKind::Product },
        { "HTTPS://Apps.Apple.com/app/id5#top", "5", StorePageKind::Product },
        { "https://apps.apple.com/app/idabc", std::nullopt, StorePageKind::Product },
        { "https://apps.apple.com.evil.example/app/id5", std::nullopt, StorePageKind::Product },
        { "https://example.com/app/id5", std::nullopt, StorePageKind::Product },
        { "itms-apps://itunes.apple.com", std::nullopt, StorePageKind::Product },
        { "mailto:someone@example.com", std::nullopt, StorePageKind::Product },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto link = URLOpener::storeLink(c.url);
        ASSERT_EQ(link.has_value(), c.identifier.has_value());
        if (link) {
            EXPECT_EQ(link->identifier, *c.identifier);
            EXPECT_EQ(link->kind, c.kind);
        }
    }
    // Building a link and parsing it back has to keep the kind.
    EXPECT_EQ(URLOpener::storeLink(URLOpener::storeURL("77", StorePageKind::WriteReview))->kind, StorePageKind::WriteReview);
}

TEST(URLOpener, WebLinksReachTheLauncherAsOneIntactArgument)
{
    std::vector<std::vector<std::string>> launched;
    auto opener = URLOpener::shared();
    // Answers at once from inside the call, so the delay seen in the completion below comes from
    // the opener.
    opener->setLauncher([&launched](const std::vector<std::string>& arguments, std::function<void(bool)> finished) {
        launched.push_back(arguments);
        finished(true);
    });
    Opened result;
    opener->openURL(kHostileURL, result.completion());
    EXPECT_FALSE(result.called) << "the completion runs on the loop";
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(result.opened);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string> { "xdg-open", kHostileURL }));

    // The same opener picks up the new command for its next launch, and a null completion is
    // accepted. No loop turn is needed before the check, as the launch happens inside openURL.
    test::setDeviceSettings({ { "url_open_command", "my-opener" } });
    opener->openURL("mailto:someone@example.com", nullptr);
    EXPECT_EQ(launched.back()[0], "my-opener");

    // Among these are script and file schemes, text starting with a dash that a program could take
    // for an option, and an embedded newline. canOpenURL and openURL have to agree, and a refusal
    // still calls its completion, with false.
    const char* refused[] = { "javascript:alert(1)", "file:///etc/passwd", "-flag", "--help https://x", "https://a\nb", "", "no scheme" };
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        Opened refusal;
        EXPECT_FALSE(opener->canOpenURL(url));
        opener->openURL(url, refusal.completion());
        RunLoop::main().runUntilIdle();
        EXPECT_TRUE(refusal.called);
        EXPECT_FALSE(refusal.opened);
    }
    EXPECT_EQ(launched.size(), 2u);

    test::setDeviceSettings({ { "url_open_command", "" } });
    Opened off;
    opener->openURL("https://example.com", off.completion());
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(off.called);
    EXPECT_FALSE(off.opened);
    EXPECT_EQ(launched.size(), 2u);
}

TEST(URLOpener, TheRealLauncherRunsTheProgramWithoutAShell)
{
    auto folder = test::TemporaryDeviceHome::path();
    auto script = folder / "recorder";
    // The script writes its argument count and first argument to a file beside itself. The
    // temporary stream closes at the end of the statement, so the script is complete before it is
    // made executable and run.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/received\"\n";
    ::chmod(script.c_str(), 0755);
    test::setDeviceSettings({ { "url_open_command", script.string() } });

    Opened result;
    URLOpener::shared()->openURL(kHostileURL, result.completion());
    // A real process ends in its own time, so this waits for the completion rather than for an
    // idle loop.
    test::runMainUntil([&] { return result.called; });
    EXPECT_TRUE(result.opened);
    // A count of 1 shows that the spaces did not split the URL, and the rest that quotes and
    // metacharacters came through unchanged.
    EXPECT_EQ(readFile(folder / "received"), "1|" + kHostileURL);
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));

    // Rewriting the file keeps its mode, so no second chmod is needed.
    std::ofstream(script) << "#!/bin/sh\nexit 3\n";
    Opened failed;
    URLOpener::shared()->openURL("https://example.com", failed.completion());
    test::runMainUntil([&] { return failed.called; });
    EXPECT_FALSE(failed.opened) << "a failing opener is a failure";

    // Here no program exists to give an exit status, and the completion still has to come, with
    // false.
    test::setDeviceSettings({ { "url_open_command", (folder / "missing-program").string() } });
    Opened missing;
    URLOpener::shared()->openURL("https://example.com", missing.completion());
    test::runMainUntil([&] { return missing.called; });
    EXPECT_FALSE(missing.opened);
}

TEST(StoreProductPage, StoreLinksOpenThePageWhichReportsWhenItCloses)
{
    test::setDeviceSettings({ { "network", "wifi" } });
    auto presenter = test::RecordingPresenter::create();
    auto page = StoreProductPage::shared();
    page->setPresenter(presenter);
    int finished = 0;
    page->didFinish = [&finished] { ++finished; };
    URLOpener::shared()->setLauncher([](const std::vector<std::string>&, std::function<void(bool)>) { ADD_FAILURE() << "store links never leave the device"; });

    Opened result;
    URLOpener::shared()->openURL(URLOpener::storeURL("123456", StorePageKind::WriteReview), result.completion());
    // In simulated time, the page is still loading at 0.4 s and is up by 0.6 s.
    RunLoop::main().advance(0.4);
    EXPECT_FALSE(result.called) << "the page is still loading";
    RunLoop::main().advance(0.2);
    EXPECT_TRUE(result.opened);
    EXPECT_TRUE(page->isPresented());
    EXPECT_EQ(page->currentIdentifier(), "123456");
    EXPECT_EQ(page->currentKind(), StorePageKind::WriteReview);

    Opened second;
    URLOpener::shared()->openURL(URLOpener::storeURL("1", StorePageKind::Product), second.completion());
    RunLoop::main().advance(1);
    EXPECT_FALSE(second.opened) << "one store page at a time";

    presenter->choose("Done");
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(page->isPresented());

    std::optional<Error> presented;
    page->presentProduct("99", StorePageKind::Product, nullptr, [&presented](std::optional<Error> error) { presented = error; });
    RunLoop::main().advance(1);
    ASSERT_FALSE(presented);
    // Closing from code reports through didFinish just as the Done button does; the count is read
    // after the loop has run.
    page->dismiss();
    EXPECT_TRUE(presenter->shown.back().dismissed);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(finished, 2);
}

TEST(StoreProductPage, BadIdentifiersFailWithoutAPage)
{
    auto presenter = test::RecordingPresenter::create();
    StoreProductPage::shared()->setPresenter(presenter);
    for (const char* identifier : { "", "12a" }) {
        SCOPED_TRACE(identifier);
        std::optional<Error> presented;
        StoreProductPage::shared()->presentProduct(identifier, StorePageKind::Product, nullptr, [&presented](std::optional<Error> error) { presented = error; });
        RunLoop::main().advance(1);
        ASSERT_TRUE(presented);
        EXPECT_EQ(presented->code, static_cast<int64_t>(StoreErrorCode::InvalidIdentifier));
    }
    EXPECT_TRUE(presenter->shown.empty());
}

TEST(StoreProductPage, OfflineThePageOpensAndSaysTheStoreCannotBeReached)
{
    // As the store's own page does: the user sees why there is nothing, in their language.
    auto presenter = test::RecordingPresenter::create();
    auto page = StoreProductPage::shared();
    page->setPresenter(presenter);
    int finished = 0;
    page->didFinish = [&finished] { ++finished; };
    test::setDeviceSettings({ { "network", "none" } });
    struct Case {
        const char* language;
        const char* message;
        const char* done;
    };
    // The button title is translated too, so each round closes the page with the title of its own
    // language.
    for (const auto& c : { Case { "en", "Cannot connect to the store.", "Done" }, Case { "ja", "ストアに接続できません。", "完了" } }) {
        SCOPED_TRACE(c.language);
        Locale::setPreferredLanguagesOverride(std::vector<std::string> { c.language });
        std::optional<Error> presented;
        page->presentProduct("123", StorePageKind::WriteReview, nullptr, [&presented](std::optional<Error> error) { presented = error; });
        RunLoop::main().advance(1);
        ASSERT_TRUE(presented);
        // An error and a visible page go together here: the completion reports the failure while
        // the page stays up with its message until it is closed.
        EXPECT_EQ(presented->code, static_cast<int64_t>(StoreErrorCode::Network)) << "the load itself failed";
        ASSERT_NE(presenter->lastRequest(), nullptr);
        EXPECT_EQ(presenter->lastRequest()->message, c.message);
        ASSERT_EQ(presenter->lastRequest()->buttons.size(), 1u);
        presenter->choose(c.done);
        RunLoop::main().runUntilIdle();
        EXPECT_FALSE(page->isPresented());
    }
    EXPECT_EQ(finished, 2);
    // The shared page outlives this test, while the callback refers to the local finished.
    page->didFinish = nullptr;
}

TEST(URLOpener, TheSettingsURLShowsTheAppsSettingsPage)
{
    struct Case {
        const char* network;
        const char* message;
    };
    // The message follows the network setting at the time of each open: cellular lists WLAN as
    // well, and none reads Off.
    const Case cases[] = {
        { "wifi", "Wireless Data: WLAN" },
        { "cellular", "Wireless Data: WLAN & Cellular Data" },
        { "none", "Wireless Data: Off" },
    };
    auto opener = URLOpener::shared();
    std::vector<std::vector<std::string>> launched;
    opener->setLauncher([&launched](const std::vector<std::string>& arguments, std::function<void(bool)> finished) {
        launched.push_back(arguments);
        finished(true);
    });
    auto presenter = test::RecordingPresenter::create();
    opener->setSettingsPresenter(presenter);
    EXPECT_TRUE(opener->canOpenURL(URLOpener::kOpenSettingsURLString));
    EXPECT_FALSE(opener->canOpenURL("app-settings:other")) << "only the app's own page";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.network);
        test::setDeviceSettings({ { "network", c.network } });
        Opened result;
        opener->openURL(URLOpener::kOpenSettingsURLString, result.completion());
        RunLoop::main().runUntilIdle();
        EXPECT_TRUE(result.opened);
        ASSERT_NE(presenter->lastRequest(), nullptr);
        EXPECT_EQ(presenter->lastRequest()->service, "settings");
        EXPECT_EQ(presenter->lastRequest()->message, c.message);
        presenter->choose("Done");
    }
    EXPECT_TRUE(launched.empty()) << "the settings page never reaches the desktop's opener";

    presenter->failure = "no window";
    Opened failed;
    opener->openURL(URLOpener::kOpenSettingsURLString, failed.completion());
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(failed.called);
    EXPECT_FALSE(failed.opened) << "a page that could not be shown is not reported as opened";
    // The launcher writes to a local vector, so it must come off the shared opener before that
    // vector goes away.
    opener->setSettingsPresenter(nullptr);
    opener->setLauncher(nullptr);
}
