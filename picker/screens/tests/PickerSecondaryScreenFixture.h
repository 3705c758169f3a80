/*
 * Sets up a presented picker for tests that open one further screen on it, and stores the outcome
 * that screen reports. SetUp opens the library, resets the shared manager and sets the shared
 * config before the picker is built, then presents it on a host that is already the window's root.
 * Tests get models through modelFor, wait with waitFor and read the result from the delegate's
 * fields.
 */
#pragma once

// A picker presented over a host screen in a test window, on a photo library of the
// test's own with access granted, and a delegate that keeps what the GIF preview and
// the trim screen report. Test thread only.

#include "picker/screens/ZKOSFenwaImagePickerIccpController.h"
#include "picker/service/FenwaImagePickerConfig.h"
#include "picker/service/FenwaImagePickerControllerDelegate.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/photos/tests/PhotosTestSupport.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace picker_test {

// Keeps only the latest report of each kind, while calls counts both kinds together, so a test can
// tell a repeated report from a single one.
class SecondaryScreensDelegate : public FenwaImagePickerControllerDelegate {
public:
    void imagePickerControllerDidFinishPickingGifImageSourceAssets(ZKOSFenwaImagePickerIccpController& picker,
        const ImagePointer& animatedImage, const AssetPointer& asset) override
    {
        gifImage = animatedImage;
        gifAsset = asset;
        // Read during the call, since afterwards nothing would tell whether the report came before
        // or after the picker was dismissed.
        pickerStillPresented = picker.presentingViewController() != nullptr;
        ++calls;
    }
    void imagePickerControllerDidFinishPickingAndEditingVideoOutputPathError(ZKOSFenwaImagePickerIccpController& picker,
        const ImagePointer& coverImage, const std::optional<std::string>& outputPath, const std::optional<std::string>& errorMessage) override
    {
        cover = coverImage;
        path = outputPath;
        error = errorMessage;
        pickerStillPresented = picker.presentingViewController() != nullptr;
        ++calls;
    }

    int calls { 0 };
    bool pickerStillPresented { false };
    ImagePointer gifImage;
    AssetPointer gifAsset;
    ImagePointer cover;
    // Both stay empty until an editing report comes, and each then takes whatever that report
    // carries.
    std::optional<std::string> path;
    std::optional<std::string> error;
};

class PickerSecondaryScreens : public tov::test::PhotoLibraryTest {
protected:
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        openLibrary();
        // On failure SetUp ends here and gtest skips the test body but still runs TearDown, with
        // picker still null.
        ASSERT_FALSE(library->setAuthorization(tov::AuthorizationStatus::Authorized).isError());
        ZKOSFenwaImageIccpManager::deallocManager();
        auto config = FenwaImagePickerConfig::sharedInstance();
        config->setAllowPickingImage(true);
        config->setAllowPickingVideo(true);
        driver.window().setRootViewController(host);
        driver.runUntilIdle();
        // One item at most, four columns, and no photo grid pushed on top.
        picker = ZKOSFenwaImagePickerIccpController::initWithMaxImagesCountColumnNumberDelegatePushPhotoPickerVc(1, 4, delegate, false);
        host->presentViewController(picker, false);
        driver.runUntilIdle();
    }
    void TearDown() override
    {
        // Detaches the host first and releases the picker next, then lets the loop run out so that
        // work already queued is done before the manager and library go.
        driver.window().setRootViewController(nullptr);
        picker.reset();
        driver.runUntilIdle();
        ZKOSFenwaImageIccpManager::deallocManager();
        PhotoLibraryTest::TearDown();
    }
    std::shared_ptr<ZKOSFenwaAssetIccpModel> modelFor(const std::string& identifier)
    {
        // Goes through the current manager, so call it after SetUp has dropped the earlier one.
        return ZKOSFenwaImageIccpManager::manager()->createModelWithAsset(
            tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier }).firstObject());
    }
    // Worker results in real time, the clock (the cloud stand-in, animations) moved on
    // only while no worker is busy.
    bool waitFor(const std::function<bool()>& condition, double virtualSeconds = 10)
    {
        return tov::test::runMainAndClockUntil(condition, virtualSeconds, 0.05);
    }

    tov::UITestDriver driver;
    // Declared after the driver, so host, delegate and picker are destroyed before the window they
    // were shown in.
    std::shared_ptr<tov::ViewController> host = tov::ViewController::create();
    std::shared_ptr<SecondaryScreensDelegate> delegate = std::make_shared<SecondaryScreensDelegate>();
    std::shared_ptr<ZKOSFenwaImagePickerIccpController> picker;
};

}
