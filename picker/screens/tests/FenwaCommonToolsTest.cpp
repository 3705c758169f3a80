/*
 * Checks the picker's shared helpers: whether an asset may still be selected, which errors count
 * as iCloud sync errors, the device geometry, the app's name, and where images are looked up. The
 * selection rule runs on a small struct in place of a picker. The AppBundle tests swap the
 * process's main bundle for a temporary folder that the fixture builds and removes; the last test
 * needs the picker's real bundle, so the main bundle has to be restored after them.
 */
#include "picker/screens/FenwaCommonTools.h"
#include "picker/screens/UIImageMyBundle.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Just the three picker values the selection test reads.
struct PickerState {
    // The names must match the members the function reads, since it takes this struct in place of
    // a picker.
    std::vector<std::shared_ptr<ZKOSFenwaAssetIccpModel>> selectedModels;
    int64_t maxImagesCount { 9 };
    bool allowPickingMultipleVideo { false };
};

TEST(FenwaCommonTools, AnAssetIsNotSelectableWhenTheSelectionIsFullOrAVideoWouldJoinOthers)
{
    struct Case {
        const char* what;
        size_t selected;
        int64_t maxImagesCount;
        bool multipleVideo;
        FenwaAssetModelMediaType type;
        bool expected;
    };
    // True means not selectable. With one place in all, a single pick fills the selection, so
    // allowing several videos does not help; with nine, a video is refused beside a first pick
    // unless several videos are allowed, and an empty selection takes it.
    const Case cases[] = {
        { "one pick taken: a photo", 1, 1, false, FenwaAssetModelMediaType::Photo, true },
        { "one pick taken: a video", 1, 1, true, FenwaAssetModelMediaType::Video, true },
        { "room left: a photo", 1, 9, false, FenwaAssetModelMediaType::Photo, false },
        { "room left: a video among photos", 1, 9, false, FenwaAssetModelMediaType::Video, true },
        { "room left: a video with several videos on", 1, 9, true, FenwaAssetModelMediaType::Video, false },
        { "empty selection: a video", 0, 9, false, FenwaAssetModelMediaType::Video, false },
        { "full at the limit", 9, 9, true, FenwaAssetModelMediaType::Photo, true },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        PickerState picker;
        // Fills the selection with null pointers: the rule may count the entries but not look into
        // them.
        picker.selectedModels.resize(testCase.selected);
        picker.maxImagesCount = testCase.maxImagesCount;
        picker.allowPickingMultipleVideo = testCase.multipleVideo;
        ZKOSFenwaAssetIccpModel model;
        model.type = testCase.type;
        EXPECT_EQ(FenwaCommonTools::isAssetNotSelectableFenwaImagePickerVc(model, picker), testCase.expected);
    }
}

TEST(FenwaCommonTools, OnlyCloudDomainsAreICloudSyncErrors)
{
    EXPECT_FALSE(FenwaCommonTools::isICloudSyncError(std::nullopt));
    EXPECT_TRUE(FenwaCommonTools::isICloudSyncError(tov::Error::make("CKErrorDomain", 3)));
    EXPECT_TRUE(FenwaCommonTools::isICloudSyncError(tov::Error::make("CloudPhotoLibraryErrorDomain", 1005)));
    // Code 3 again, as in the CKErrorDomain case: the domain decides, not the code.
    EXPECT_FALSE(FenwaCommonTools::isICloudSyncError(tov::Error::make("NSCocoaErrorDomain", 3)));
}

TEST(FenwaCommonTools, TheLayoutIsLeftToRightAndTheGeometryFollowsTheDevice)
{
    EXPECT_FALSE(FenwaCommonTools::fenwa_isRightToLeftLayout());
    // The test device is the default phone: 47 points on top, 34 at the bottom.
    EXPECT_EQ(FenwaCommonTools::fenwa_statusBarHeight(), 47);
    EXPECT_TRUE(FenwaCommonTools::fenwa_isIPhoneX());
    EXPECT_FALSE(FenwaCommonTools::fenwa_isLandscape());
}

// A main bundle of the test's own, with an information file and one app image.
class AppBundle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("tov-picker-app-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "en.lproj");
        std::ofstream(folder / "Info.json") << R"({"CFBundleName": "Tovanique", "CFBundleExecutable": "tovanique"})";
        auto image = tov::Image::fromPixels(4, 4, std::vector<uint8_t>(64, 255).data(), 16).releaseValue();
        const auto png = image->pngData().releaseValue();
        std::ofstream(folder / "appOnly@2x.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    void TearDown() override
    {
        // The main bundle path outlives the test, so it is reset before its folder goes; later
        // tests would otherwise look for images in a deleted folder.
        tov::Bundle::setMainBundlePath(std::nullopt);
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};

TEST_F(AppBundle, TheAppNameIsTheDisplayNameBeforeTheBundleName)
{
    tov::Bundle::setMainBundlePath(folder.string());
    EXPECT_EQ(FenwaCommonTools::fenwa_getAppName(), "Tovanique");
    std::ofstream(folder / "en.lproj" / "InfoPlist.strings") << "\"CFBundleDisplayName\" = \"Tovanique Pro\";\n";
    // Set again after the strings file is written, so the lookup does not rest on a bundle opened
    // before that file existed.
    tov::Bundle::setMainBundlePath(folder.string());
    EXPECT_EQ(FenwaCommonTools::fenwa_getAppName(), "Tovanique Pro");
}

TEST_F(AppBundle, PickerImagesComeFromThePickerBundleThenFromTheApp)
{
    // The repository's own resources: the picker bundle holds the icon at twice its size.
    auto icon = MyBundle::fenwa_imageNamedFromMyBundle("iCloudError");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->scale(), 2);
    EXPECT_EQ(icon->size(), (tov::Size { 28, 28 }));
    EXPECT_EQ(MyBundle::fenwa_imageNamedFromMyBundle("appOnly"), nullptr);

    // A main bundle without a picker bundle: the app's image of that name, else nothing.
    tov::Bundle::setMainBundlePath(folder.string());
    auto appImage = MyBundle::fenwa_imageNamedFromMyBundle("appOnly@2x");
    ASSERT_NE(appImage, nullptr);
    EXPECT_EQ(appImage->pixelWidth(), 4);
    // The icon found above is gone now, so the picker bundle is looked up by way of the main
    // bundle.
    EXPECT_EQ(MyBundle::fenwa_imageNamedFromMyBundle("iCloudError"), nullptr);
}

TEST(FenwaPickerResources, EveryImageThePickerNamesIsInItsBundle)
{
    for (const char* name : { "takePicture80", "photo_sel_photoPickerVc", "photo_def_photoPickerVc", "preview_original_def",
             "photo_original_def", "photo_original_sel", "iCloudError", "FenwaVideoPreviewPlay", "FenwaVideoPreviewPlayHL",
             "VideoSendIcon", "leftVideoEdit", "rightVideoEdit" }) {
        // A missing image ends the test at once; the trace tells which name it was.
        SCOPED_TRACE(name);
        auto image = MyBundle::fenwa_imageNamedFromMyBundle(name);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->scale(), 2);
    }
}

}
