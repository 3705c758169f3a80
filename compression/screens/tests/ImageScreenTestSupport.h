#pragma once

// A fixture for the photo screens: photos generated in the test and imported into the
// test's photo library, the single and batch screens shown in a navigation stack on
// the phone-sized window, the toasts on screen, and the custom-size dialog driven by
// taps on its buttons.

#include "PageTestSupport.h"
#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/screens/ZKBatchCompressImageViewController.h"
#include "compression/screens/ZKCustomDimensionEmslDialog.h"
#include "compression/screens/ZKSingleCompressImageViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/photos/AssetResource.h"
#include "platform/ui/ProgressHUD.h"
#include "settings/shared/ZKAskForRateEorsManager.h"

#include <filesystem>
#include <string>
#include <vector>

namespace imagetest {

class ImageScreenTest : public pagetest::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        tov::UserDefaults::standard()->removeObjectForKey(ZKSingleCompressImageViewController::kImageFormatKey);
        ZKAskForRateEorsManager::shareInstance()->setCoreFuncUseCount(0);
        notificationToken = tov::NotificationCenter::defaultCenter()->addObserverForName("", nullptr,
            [this](const tov::Notification& note) { notifications.push_back(note.name); });
    }
    void TearDown() override
    {
        notificationToken.reset();
        tov::UserDefaults::standard()->removeObjectForKey(ZKSingleCompressImageViewController::kImageFormatKey);
        navigation.reset();
        PageTest::TearDown();
    }

    // Photos are decoded and encoded on the library's and global queues, which a busy
    // machine slows down: a longer wait than the pages' by default (it ends as soon as
    // the predicate holds).
    bool waitFor(const std::function<bool()>& predicate, int maxSteps = 2000) { return PageTest::waitFor(predicate, maxSteps); }

    // A photo of the size imported into the library under the name (PNG for a ".png" name).
    std::shared_ptr<const tov::PhotoAsset> importPhoto(const std::string& name, int width, int height)
    {
        const bool png = name.size() > 4 && name.substr(name.size() - 4) == ".png";
        const std::string path = writeFixture(name, png ? tov::test::makePng(width, height) : tov::test::makeJpeg(width, height));
        return tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ createAsset(path) }).firstObject();
    }
    std::shared_ptr<ZKAssetEmslModel> photoModel(const std::string& name, int width, int height)
    {
        return ZKAssetEmslModel::modelWithAsset(importPhoto(name, width, height));
    }
    static uint64_t sourceBytes(const tov::PhotoAsset& asset)
    {
        auto resources = tov::AssetResource::assetResourcesForAsset(asset);
        return resources.empty() ? 0 : resources.front().fileSize();
    }

    // Pushes the screen over a plain root and lets both strips report their first choice.
    void push(const std::shared_ptr<tov::ViewController>& screen)
    {
        auto root = tov::ViewController::create();
        navigation = tov::NavigationController::create(root);
        window->setRootViewController(navigation);
        driver->runUntilIdle();
        navigation->pushViewController(screen, false);
        driver->runUntilIdle();
        driver->advance(0.5);
    }
    std::shared_ptr<ZKBatchCompressImageViewController> openBatch(std::vector<std::shared_ptr<ZKAssetEmslModel>> models)
    {
        auto screen = ZKBatchCompressImageViewController::create();
        screen->setImageAssetModels(models);
        push(screen);
        return screen;
    }
    std::shared_ptr<ZKSingleCompressImageViewController> openSingle(const std::shared_ptr<const tov::PhotoAsset>& asset,
        std::function<void(const ZKSingleCompressImageViewController::Compression&)> onStart = {})
    {
        auto screen = ZKSingleCompressImageViewController::create();
        screen->setAssets({ asset });
        screen->setPhotos({ tov::test::makeImage(40, 30) });
        screen->onCompressionStarted = std::move(onStart);
        push(screen);
        return screen;
    }

    // Types into a dialog field as the keyboard would (each change reported).
    void typeInto(const std::shared_ptr<tov::TextField>& field, const std::string& text)
    {
        field->becomeFirstResponder();
        field->setText("");
        driver->type(text);
        driver->runUntilIdle();
    }
    // Sets the text as pasted, for texts the number pad would not type.
    static void pasteInto(const std::shared_ptr<tov::TextField>& field, const std::string& text)
    {
        field->setText(text);
        field->sendActionsForControlEvents(tov::ControlEventEditingChanged);
    }
    void tapDialogButton(const ZKCustomDimensionEmslDialog& dialog, int index)
    {
        auto button = dialog.alertView()->buttonAtIndex(index);
        ASSERT_TRUE(button);
        driver->tap(*button);
        driver->runUntilAnimationsEnd(1);
    }
    // The texts of the HUDs and toasts on screen.
    std::vector<std::string> hudTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& view : driver->findAll([](const tov::View& v) { return v.className() == "ProgressHUD"; })) {
            auto hud = std::static_pointer_cast<tov::ProgressHUD>(view);
            texts.push_back(hud->label()->text().empty() ? hud->detailsLabel()->text() : hud->label()->text());
        }
        return texts;
    }
    static int64_t useCount() { return ZKAskForRateEorsManager::shareInstance()->coreFuncUseCount(); }

    std::shared_ptr<tov::NavigationController> navigation;
    tov::ObserverToken notificationToken;
    std::vector<std::string> notifications;
};

}
