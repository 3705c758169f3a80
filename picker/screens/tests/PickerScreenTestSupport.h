#pragma once

// The picker's screens on a test photo library: a fresh application, phone screen and
// window driven by the toolkit's test driver, a host screen that presents the picker,
// fixtures made here (photos of one colour, movies padded to an exact byte count),
// and a delegate that writes down what it hears.

#include "picker/screens/FenwaAlbumPickerController.h"
#include "picker/screens/FenwaCollectionView.h"
#include "picker/screens/ZKOSFenwaAssetIccpCell.h"
#include "picker/screens/ZKOSFenwaImagePickerIccpController.h"
#include "picker/screens/ZKOSFenwaPhotoPickerIccpController.h"
#include "picker/service/FenwaImagePickerConfig.h"
#include "picker/service/FenwaImagePickerControllerDelegate.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/photos/tests/PhotosTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace picker_test {

// Writes down the picker's reports as text ("photos a,b", "video a", "cancel"), and
// whether the picker had already gone from the screen when each came.
class RecordingPickerDelegate : public FenwaImagePickerControllerDelegate {
public:
    void imagePickerControllerDidFinishPickingPhotosSourceAssetsIsSelectOriginalPhoto(ZKOSFenwaImagePickerIccpController& picker,
        const Images& photos, const Assets& assets, bool) override
    {
        std::string text = "photos";
        for (size_t i = 0; i < assets.size(); ++i)
            text += (i ? "," : " ") + assets[i]->valueForKey("filename");
        record(picker, text);
        this->photos = photos;
        this->assets = assets;
    }
    void imagePickerControllerDidFinishPickingPhotosSourceAssetsIsSelectOriginalPhotoInfos(ZKOSFenwaImagePickerIccpController& picker,
        const Images&, const Assets& assets, bool, const std::vector<tov::RequestInfo>&) override
    {
        record(picker, "photos+infos " + std::to_string(assets.size()));
    }
    void imagePickerControllerDidFinishPickingVideoSourceAssets(ZKOSFenwaImagePickerIccpController& picker,
        const ImagePointer& cover, const AssetPointer& asset) override
    {
        record(picker, "video " + asset->valueForKey("filename") + (cover ? " with cover" : " without cover"));
    }
    void fenwa_imagePickerControllerDidCancel(ZKOSFenwaImagePickerIccpController& picker) override { record(picker, "cancel"); }
    void imagePickerControllerDidFinishPickingAndEditingVideoOutputPathError(ZKOSFenwaImagePickerIccpController& picker,
        const ImagePointer& cover, const std::optional<std::string>& outputPath, const std::optional<std::string>& errorMessage) override
    {
        record(picker, std::string("edited ") + (outputPath ? "to a file" : "failed: " + errorMessage.value_or("")) + (cover ? " with cover" : ""));
        editedPath = outputPath;
    }

    std::vector<std::string> calls;
    // For each call: whether the picker was still presented when it came.
    std::vector<bool> pickerStillPresented;
    Images photos;
    Assets assets;
    std::optional<std::string> editedPath;

private:
    void record(ZKOSFenwaImagePickerIccpController& picker, const std::string& text)
    {
        calls.push_back(text);
        pickerStillPresented.push_back(picker.presentingViewController() != nullptr);
    }
};

class PickerScreens : public tov::test::PhotoLibraryTest {
protected:
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        tov::Application::shared().reset();
        tov::Screen::main().configure(tov::Screen::phone());
        tov::NavigationBar::appearance() = {};
        ZKOSFenwaImageIccpManager::deallocManager();
        auto config = FenwaImagePickerConfig::sharedInstance();
        config->setAllowPickingImage(true);
        config->setAllowPickingVideo(true);
        config->setShowSelectedIndex(false);
        config->setShowPhotoCannotSelectLayer(false);
        config->setAppAlbumName(std::nullopt);
        driver = std::make_unique<tov::UITestDriver>();
        host = tov::ViewController::create();
        driver->window().setRootViewController(host);
        driver->launch();
        driver->becomeActive();
    }
    void TearDown() override
    {
        // Loads still on their workers read the test's library; let them end first.
        if (picker) {
            auto list = picker->albumPickerController();
            tov::test::runMainUntil([&] {
                auto shown = grid();
                return (!list || !list->isLoadingAlbums()) && (!shown || !shown->isFetchingAssets());
            });
        }
        if (host && host->presentedViewController())
            host->dismissViewController(false);
        driver->runUntilIdle();
        picker.reset();
        host.reset();
        driver.reset();
        tov::Application::shared().reset();
        ZKOSFenwaImageIccpManager::deallocManager();
        PhotoLibraryTest::TearDown();
    }

    // A photo of one colour, so a thumbnail tells which asset it shows.
    std::string addPhoto(const std::string& name, int width = 40, int height = 30, tov::Color color = tov::Color(0.2, 0.4, 0.6))
    {
        return createAsset(writeFixture(name, solidPng(width, height, color)));
    }
    static std::vector<uint8_t> solidPng(int width, int height, tov::Color color)
    {
        // Premultiplied BGRA, as the graphics module takes pixels (opaque here).
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = static_cast<uint8_t>(std::lround(color.blueComponent() * 255));
            pixels[i + 1] = static_cast<uint8_t>(std::lround(color.greenComponent() * 255));
            pixels[i + 2] = static_cast<uint8_t>(std::lround(color.redComponent() * 255));
            pixels[i + 3] = 255;
        }
        return tov::Image::fromPixels(width, height, pixels.data(), width * 4).releaseValue()->pngData().releaseValue();
    }
    // A movie of the given length (at one picture a second) padded with a trailing
    // "free" box to exactly bytes, when given.
    std::string writeVideo(const std::string& name, int seconds, std::optional<uint64_t> bytes = std::nullopt,
        const std::string& creationTime = {}, int width = 64, int height = 48)
    {
        const std::string path = folder + "/" + name;
        std::map<std::string, std::string> metadata;
        if (!creationTime.empty())
            metadata["creation_time"] = creationTime;
        tov::test::writeMovie(path, width, height, 1, seconds, metadata);
        if (bytes) {
            const uint64_t size = std::filesystem::file_size(path);
            EXPECT_GE(*bytes, size + 8) << "the padding box needs 8 bytes at least";
            const uint64_t padding = *bytes - size;
            std::ofstream out(path, std::ios::binary | std::ios::app);
            const uint8_t header[8] = { static_cast<uint8_t>(padding >> 24), static_cast<uint8_t>(padding >> 16),
                static_cast<uint8_t>(padding >> 8), static_cast<uint8_t>(padding), 'f', 'r', 'e', 'e' };
            out.write(reinterpret_cast<const char*>(header), 8);
            std::vector<char> zeros(static_cast<size_t>(padding - 8), 0);
            out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
        }
        return path;
    }
    std::string addVideo(const std::string& name, int seconds = 2, std::optional<uint64_t> bytes = std::nullopt,
        const std::string& creationTime = {})
    {
        return createAsset(writeVideo(name, seconds, bytes, creationTime), true);
    }
    std::shared_ptr<const tov::PhotoAsset> assetFor(const std::string& identifier)
    {
        return tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier }).firstObject();
    }

    // A picker as the home screen makes one for a flow: 3 columns, the app's settings.
    std::shared_ptr<ZKOSFenwaImagePickerIccpController> makePicker(int64_t maxImagesCount, bool videos, bool push = true,
        int64_t flow = 1)
    {
        auto made = ZKOSFenwaImagePickerIccpController::initWithMaxImagesCountColumnNumberDelegatePushPhotoPickerVc(maxImagesCount, 3,
            delegate, push);
        made->setCurrCompressMode(flow);
        made->setAllowPickingVideo(videos);
        made->setAllowPickingImage(!videos);
        made->allowPickingMultipleVideo = videos && maxImagesCount > 1;
        made->allowPickingOriginalPhoto = false;
        made->isSelectOriginalPhoto = !videos;
        made->allowPickingGif = false;
        made->setSortAscendingByModificationDate(false);
        made->setShowPhotoCannotSelectLayer(true);
        made->allowTakePicture = false;
        made->allowTakeVideo = false;
        made->modalPresentationStyle = tov::ModalPresentationStyle::FullScreen;
        return made;
    }
    // Presents it on the host and waits until its grid (when it opens one) shows items.
    void present(const std::shared_ptr<ZKOSFenwaImagePickerIccpController>& made)
    {
        picker = made;
        host->presentViewController(picker, false);
        driver->runUntilIdle();
        if (grid())
            waitForGrid();
        driver->advance(1);
    }
    std::shared_ptr<ZKOSFenwaPhotoPickerIccpController> grid() const
    {
        return picker ? std::dynamic_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(picker->topViewController()) : nullptr;
    }
    void waitForGrid()
    {
        ASSERT_TRUE(tov::test::runMainUntil([&] { return grid()->completedFetchCount() > 0; }));
        driver->runUntilIdle();
        driver->advance(0.5);
    }
    // Waits for the grid's next fetch to be shown.
    void waitForNextFetch(uint64_t before)
    {
        ASSERT_TRUE(tov::test::runMainUntil([&] { return grid()->completedFetchCount() > before; }));
        driver->advance(0.5);
    }
    // The names of the grid's items, in order.
    std::vector<std::string> gridNames() const
    {
        std::vector<std::string> names;
        for (const auto& model : grid()->models())
            names.push_back(model->asset->valueForKey("filename"));
        return names;
    }
    std::shared_ptr<tov::CollectionViewCell> cellAt(int64_t item)
    {
        driver->window().updateIfNeeded();
        grid()->collectionView()->layoutIfNeeded();
        return grid()->collectionView()->cellForItemAtIndexPath(tov::IndexPath::forItem(item, 0));
    }

    // The grid cell showing the item of that file name (laid out first).
    std::shared_ptr<ZKOSFenwaAssetIccpCell> cellNamed(const std::string& name)
    {
        for (size_t item = 0; item < grid()->models().size(); ++item) {
            if (grid()->models()[item]->asset->valueForKey("filename") == name)
                return std::dynamic_pointer_cast<ZKOSFenwaAssetIccpCell>(cellAt(static_cast<int64_t>(item)));
        }
        return nullptr;
    }
    // Taps the select button of the item's cell.
    void tapSelect(const std::string& name)
    {
        auto cell = cellNamed(name);
        ASSERT_NE(cell, nullptr) << name;
        driver->tap(*cell->selectPhotoButton());
    }
    std::vector<std::string> selectedNames() const
    {
        std::vector<std::string> names;
        for (const auto& model : picker->selectedModels())
            names.push_back(model->asset->valueForKey("filename"));
        return names;
    }

    std::shared_ptr<RecordingPickerDelegate> delegate = std::make_shared<RecordingPickerDelegate>();
    std::unique_ptr<tov::UITestDriver> driver;
    std::shared_ptr<tov::ViewController> host;
    std::shared_ptr<ZKOSFenwaImagePickerIccpController> picker;
};

}
