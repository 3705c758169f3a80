#pragma once

// A fixture for the compress pages and rows: a photo library of the test's own, a
// phone-sized window driven by the UI test driver, models made from imported clips or
// written by hand, a parameter set loaded from a model, and a recorder for the
// pages' delegate calls and for the trim route.

#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/engine/ZKCompressVideoEmslFactory.h"
#include "compression/screens/ZKEasyParameterEsrtViewControllerDelegate.h"
#include "compression/screens/ZKExpertParameterEsrtViewControllerDelegate.h"
#include "frame/screen/ZKScreenRouter.h"
#include "frame/screen/ZKTrimScreenRequest.h"
#include "frame/ui/ZKWindowRoot.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/photos/tests/PhotosTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pagetest {

class RefreshRecorder : public ZKEasyParameterEsrtViewControllerDelegate, public ZKExpertParameterEsrtViewControllerDelegate {
public:
    void easyParameterViewControllerNeedRefreshPreviewTableView() override { ++easyRefreshes; }
    void expertParameterViewControllerNeedRefreshPreviewTableView() override { ++expertRefreshes; }
    int easyRefreshes { 0 };
    int expertRefreshes { 0 };
};

// A screen standing in for the trim screen: it remembers what the route was handed.
class TrimStandIn : public tov::ViewController {
public:
    static std::shared_ptr<TrimStandIn> create() { return std::shared_ptr<TrimStandIn>(new TrimStandIn()); }
    ZKTrimScreenRequest request;

private:
    TrimStandIn() = default;
};

class PageTest : public tov::test::PhotoLibraryTest {
protected:
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        openLibrary();
        tov::Application::shared().reset();
        tov::Screen::main().configure(tov::Screen::phone());
        tov::NavigationBar::appearance() = {};
        tov::ImageResources::setResourceRoot(tov::Bundle::main()->bundlePath());
        window = tov::Window::create();
        driver = std::make_unique<tov::UITestDriver>(window);
        // The hub's tips show over the window's screens.
        ZKWindowRoot::setDelegateWindowProvider([this] { return window; });
        recorder = std::make_shared<RefreshRecorder>();
        ZKScreenRouter::shared().setFactory(ZKScreenRouter::Route::TrimVideo, [this](const ZKScreenRouter::Request& request) {
            auto screen = TrimStandIn::create();
            if (const auto* trim = std::any_cast<ZKTrimScreenRequest>(&request.subject))
                screen->request = *trim;
            lastTrimScreen = screen;
            return screen;
        });
    }
    void TearDown() override
    {
        driver.reset();
        ZKWindowRoot::setDelegateWindowProvider(nullptr);
        window.reset();
        ZKScreenRouter::shared().reset();
        tov::UserDefaults::standard()->removeObjectForKey("Key_Preserve_Spatial_Audio");
        tov::Application::shared().reset();
        tov::Screen::main().configure(tov::Screen::phone());
        tov::NavigationBar::appearance() = {};
        tov::ImageResources::setResourceRoot(std::nullopt);
        PhotoLibraryTest::TearDown();
    }

    // Shows the screen as the window's root, inside a navigation controller.
    void show(const std::shared_ptr<tov::ViewController>& screen)
    {
        auto navigation = tov::NavigationController::create(screen);
        driver->window().setRootViewController(navigation);
        driver->runUntilIdle();
        driver->runUntilAnimationsEnd(2);
    }

    // Waits for work on other threads (the library's queues) as well as the virtual
    // clock: small clock steps, each followed by a short real-time wait for the main
    // queue. False when the predicate never held.
    bool waitFor(const std::function<bool()>& predicate, int maxSteps = 200)
    {
        for (int i = 0; i < maxSteps && !predicate(); ++i) {
            driver->advance(0.02);
            tov::RunLoop::main().runUntil(predicate, 0.05);
        }
        return predicate();
    }

    // A page on the parameter set and the list, telling the recorder.
    template <typename PageType>
    std::shared_ptr<PageType> makePage(std::shared_ptr<ZKCompressVideoEmslFactory> factory,
        std::vector<std::shared_ptr<ZKAssetEmslModel>> models)
    {
        auto page = PageType::create();
        page->setFactory(std::move(factory));
        page->setVideoAssetModels(std::move(models));
        page->setDelegate(recorder);
        return page;
    }

    // A video model as the picker makes it, of a clip imported into the library.
    std::shared_ptr<ZKAssetEmslModel> importedModel(const std::string& name, tov::test::ClipSpec spec = {})
    {
        const std::string path = tov::test::makeClip(name, spec);
        const std::string identifier = createAsset(path, true);
        return ZKAssetEmslModel::modelWithAsset(tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier }).firstObject());
    }

    // A model of a portrait 1080p video of 60 s at 10 Mbit/s, without an asset.
    static std::shared_ptr<ZKAssetEmslModel> handModel(double duration = 60)
    {
        auto model = ZKAssetEmslModel::create();
        model->beforeVideoSize = { 1080, 1920 };
        model->beforeBitRate = 10'000'000;
        model->beforeVideoFileSize = 75'000'000;
        model->beforeFrameRate = 30;
        model->duration = duration;
        model->outputFormat = "mp4";
        return model;
    }
    static std::shared_ptr<ZKCompressVideoEmslFactory> loadedFactory(const std::shared_ptr<ZKAssetEmslModel>& model)
    {
        auto factory = ZKCompressVideoEmslFactory::create();
        factory->firstAssetModel = model;
        factory->initRecommendParameter();
        return factory;
    }

    std::shared_ptr<tov::Window> window;
    std::unique_ptr<tov::UITestDriver> driver;
    std::shared_ptr<RefreshRecorder> recorder;
    std::shared_ptr<TrimStandIn> lastTrimScreen;
};

}
