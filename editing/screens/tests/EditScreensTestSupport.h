/*
 * Gives the editing tests a common start and end around one window. SetUp opens the library,
 * points image loading at the app bundle and shows an empty root; present() then puts a screen
 * over that root, and TearDown takes it away before the window goes. The static helpers make clips
 * and read back what a screen wrote, without touching the fixture's state. The driver owns the
 * window, so views and screenshots are usable only between SetUp and TearDown.
 */
#pragma once

// Shared pieces of the editing screens' tests: a photo library of the test's own, a
// window whose root presents the screens as the home screen does (the root of a
// navigation controller, full screen), generated clips and probes of the files the
// screens write.

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetTrack.h"
#include "platform/media/tests/MediaFixtures.h"
#include "platform/photos/tests/PhotosTestSupport.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace edittest {

struct EditScreensTest : tov::test::PhotoLibraryTest {
    std::unique_ptr<tov::UITestDriver> driver;
    std::shared_ptr<tov::ViewController> root;

    // The base class comes first because the library is opened on top of it. The resource root is
    // set before a screen is built, so that its icons can be found.
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        openLibrary();
        tov::ImageResources::setResourceRoot(tov::Bundle::main()->bundlePath());
        driver = std::make_unique<tov::UITestDriver>(tov::Window::create({ 0, 0, 390, 844 }));
        root = tov::ViewController::create();
        driver->window().setRootViewController(root);
        driver->runUntilIdle();
    }
    // Undoes SetUp in reverse. The screen is dismissed without animation and pending work drained
    // while the window still exists; the image root and cache are process-wide, so they are
    // cleared to keep them from the next test.
    void TearDown() override
    {
        if (root->presentedViewController())
            root->dismissViewController(false);
        driver->runUntilIdle();
        tov::test::waitForWorkers();
        driver.reset();
        tov::ImageResources::setResourceRoot(std::nullopt);
        tov::ImageResources::clearCache();
        PhotoLibraryTest::TearDown();
    }

    // A generated clip with stereo sound.
    static std::string makeClip(const std::string& name, double seconds, int width = 160, int height = 90)
    {
        tov::test::ClipSpec spec;
        spec.width = width;
        spec.height = height;
        spec.seconds = seconds;
        spec.audioChannels = { 2 };
        return tov::test::makeClip(name, spec);
    }
    // Fetches the asset back by the identifier it was given, so tests hold what the library
    // returns.
    std::shared_ptr<const tov::PhotoAsset> importVideo(const std::string& path)
    {
        const std::string identifier = createAsset(path, true);
        return tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier }).firstObject();
    }
    // As the home screen shows a flow's screen.
    std::shared_ptr<tov::NavigationController> present(const std::shared_ptr<tov::ViewController>& screen)
    {
        auto stack = tov::NavigationController::create(screen);
        stack->modalPresentationStyle = tov::ModalPresentationStyle::FullScreen;
        // The presentation is animated, and the driver runs it before this returns, so callers can
        // use the screen's views at once.
        root->presentViewController(stack, true);
        driver->runUntilAnimationsEnd(2);
        return stack;
    }
    static std::filesystem::path documents() { return tov::Sandbox::current()->documentsDirectory(); }
    static std::vector<std::string> filesIn(const std::filesystem::path& folder)
    {
        std::vector<std::string> names;
        std::error_code error;
        // With the error code passed in, a folder that cannot be opened gives an empty list
        // instead of an exception. The order of the names is unspecified.
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // The text of the toast over the view, or "" when none shows.
    static std::string toastText(const tov::View& view)
    {
        auto hud = tov::ProgressHUD::HUDForView(view);
        return hud ? hud->detailsLabel()->text() : std::string();
    }
    struct Probe {
        double seconds { 0 };
        tov::Size size;
        bool audio { false };
    };
    static Probe probe(const std::string& path)
    {
        auto asset = tov::Asset::createWithURL(path);
        Probe result;
        result.seconds = asset->duration().seconds();
        const auto video = asset->tracksWithMediaType(tov::MediaType::Video);
        // Only the first video track counts; without one the size keeps its default.
        if (!video.empty())
            result.size = video.front()->naturalSize;
        result.audio = !asset->tracksWithMediaType(tov::MediaType::Audio).empty();
        return result;
    }
};

}
