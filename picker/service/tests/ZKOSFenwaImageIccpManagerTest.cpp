/*
 * Checks the parts of the picker service that need no photo library: text for durations and sizes,
 * fetch options, the filtering of assets into models, target sizes, image turning and scaling, and
 * export paths. Static functions are called directly, with their inputs as plain values where
 * possible. The rest goes through the shared manager, which the fixture replaces around each of
 * its tests, since settings made through one setter influence later calls. Table-driven cases
 * carry a trace so that a failure names its row.
 */
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "picker/service/FenwaImagePickerConfig.h"
#include "picker/service/tests/PickerAssetRecords.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Image.h"
#include "platform/photos/PhotoAsset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

using picker_test::makeAsset;

// Gives each test a manager without settings from the test before. Tests of pure functions use
// plain suites instead and skip this step.
class Manager : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZKOSFenwaImageIccpManager::deallocManager();
        manager = ZKOSFenwaImageIccpManager::manager();
    }
    // The picking flags belong to the shared configuration, not to the manager, so dropping the
    // manager would leave them as they were; they are switched off separately.
    void TearDown() override
    {
        ZKOSFenwaImageIccpManager::deallocManager();
        auto config = FenwaImagePickerConfig::sharedInstance();
        config->setAllowPickingImage(false);
        config->setAllowPickingVideo(false);
    }
    std::shared_ptr<ZKOSFenwaImageIccpManager> manager;
};

TEST(ZKOSFenwaImageIccpManagerText, DurationsReadAsMinutesAndSeconds)
{
    struct Case {
        double seconds;
        const char* text;
    };
    // Rounding comes before the split into minutes, which is why 59.6 reads "1:00" and not "0:60".
    // Minutes are not carried into hours: 4500 / 60 gives "75:00".
    const Case cases[] = {
        { 0, "0:00" },
        { 7.4, "0:07" },
        { 9.6, "0:10" },
        { 42, "0:42" },
        { 59.6, "1:00" },
        { 65, "1:05" },
        { 750, "12:30" },
        { 3600, "60:00" },
        { 4500, "75:00" },
        { 2.5, "0:02" }, // an exact half goes to the even neighbour, as "%0.0f" prints it
        { 3.5, "0:04" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.seconds);
        EXPECT_EQ(ZKOSFenwaImageIccpManager::getNewTimeFromDurationSecond(ZKOSFenwaImageIccpManager::roundedDurationSeconds(testCase.seconds)),
            testCase.text);
    }
}

TEST(ZKOSFenwaImageIccpManagerText, ByteCountsReadInBytesKilobytesOrMegabytes)
{
    struct Case {
        int64_t bytes;
        const char* text;
    };
    // The change to megabytes comes at a tenth of one, not at a whole: 0.1 x 1048576 = 104857.6,
    // so 104857 bytes still read as "102K" and 104858 as "0.1M". One byte below a full megabyte
    // rounds up to "1.0M".
    const Case cases[] = {
        { 0, "0B" },
        { 1023, "1023B" },
        { 1024, "1K" },
        { 104857, "102K" },
        { 104858, "0.1M" },
        { 1048575, "1.0M" },
        { 5 * 1024 * 1024 + 512 * 1024, "5.5M" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.bytes);
        EXPECT_EQ(ZKOSFenwaImageIccpManager::getBytesFromDataLength(testCase.bytes), testCase.text);
    }
}

TEST(ZKOSFenwaImageIccpManagerText, TheCameraRollSubtypeFollowsTheSystemVersion)
{
    EXPECT_EQ(ZKOSFenwaImageIccpManager::cameraRollSubtypeForSystemVersion("8.1"), tov::AssetCollectionSubtype::SmartAlbumUserLibrary);
    // Versions below 8.1 use the recently added album. A version without a minor part, such as
    // "8", also counts as below 8.1.
    EXPECT_EQ(ZKOSFenwaImageIccpManager::cameraRollSubtypeForSystemVersion("8.0.2"), tov::AssetCollectionSubtype::SmartAlbumRecentlyAdded);
    EXPECT_EQ(ZKOSFenwaImageIccpManager::cameraRollSubtypeForSystemVersion("8"), tov::AssetCollectionSubtype::SmartAlbumRecentlyAdded);
    // Guards the numeric comparison: compared as text, "17.0" would sort before "8.1" and get the
    // wrong album.
    EXPECT_EQ(ZKOSFenwaImageIccpManager::cameraRollSubtypeForSystemVersion("17.0"), tov::AssetCollectionSubtype::SmartAlbumUserLibrary);
}

TEST_F(Manager, FetchOptionsCarryTheMediaTypeFilterAndTheUsersSort)
{
    using Key = tov::AssetSortKey;
    struct Case {
        const char* what;
        bool allowVideo;
        bool allowImage;
        bool byModificationDate;
        int64_t assetSort;
        bool ascending;
        std::optional<tov::AssetMediaType> mediaType;
        std::vector<tov::SortDescriptor> sort;
    };
    // Sort code 0 means creation date, 1 modification date and 2 size, where size is three keys in
    // a fixed order: duration, then width, then height, all in the same direction. An empty media
    // type means no filter. With neither kind allowed the result is still the video filter, so
    // this combination does not mean an empty fetch.
    const std::vector<Case> cases {
        { "both kinds, creation date descending", true, true, false, 0, false, std::nullopt, { { Key::CreationDate, false } } },
        { "images only, modification date ascending", false, true, false, 1, true, tov::AssetMediaType::Image, { { Key::ModificationDate, true } } },
        { "videos only, size", true, false, false, 2, true, tov::AssetMediaType::Video,
            { { Key::Duration, true }, { Key::PixelWidth, true }, { Key::PixelHeight, true } } },
        { "neither kind: the video filter replaces the image one", false, false, false, 2, false, tov::AssetMediaType::Video,
            { { Key::Duration, false }, { Key::PixelWidth, false }, { Key::PixelHeight, false } } },
        { "an unknown sort code sets no keys", true, true, false, 7, true, std::nullopt, {} },
        { "the modification-date switch turns the user's sort off", true, true, true, 0, true, std::nullopt, {} },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // Settings and configuration are passed in as plain values, so a row depends on nothing
        // but its own fields and leaves no state for the next one.
        ZKOSFenwaImageIccpManager::Settings settings;
        settings.sortAscendingByModificationDate = testCase.byModificationDate;
        settings.assetSort = testCase.assetSort;
        settings.sortAsc = testCase.ascending;
        FenwaImagePickerConfig::Values config;
        config.allowPickingVideo = testCase.allowVideo;
        config.allowPickingImage = testCase.allowImage;
        const auto options = ZKOSFenwaImageIccpManager::fetchOptionsFor(settings, config);
        EXPECT_EQ(options.mediaType, testCase.mediaType);
        EXPECT_EQ(options.sortDescriptors, testCase.sort);
    }
}

TEST_F(Manager, TheSortComesFromTheStoredPreferences)
{
    // Writing the preferences alone changes nothing in the manager; each change has to be followed
    // by a load before it is read back.
    auto defaults = tov::UserDefaults::standard();
    defaults->setInteger(ZKOSFenwaImageIccpManager::kSortTypeKey, 2);
    defaults->setBool(ZKOSFenwaImageIccpManager::kSortAscKey, true);
    manager->loadSortPreferences(*defaults);
    EXPECT_EQ(manager->assetSort(), 2);
    EXPECT_TRUE(manager->sortAsc());
    // An order outside the three sorts by creation date, the default.
    defaults->setInteger(ZKOSFenwaImageIccpManager::kSortTypeKey, 7);
    manager->loadSortPreferences(*defaults);
    // Loading replaces an unknown code such as 7 by the default, whereas the fetch options built
    // directly from such a code carry no sort keys at all.
    EXPECT_EQ(manager->assetSort(), ZKOSFenwaImageIccpManager::kSortByCreationDate);
}

// A delegate that refuses assets by file name through whichever questions it answers.
class FilteringDelegate : public FenwaImagePickerControllerDelegate {
public:
    // An empty optional means the question is not answered, which differs from answering yes: it
    // sends the manager on to the selection question below.
    std::optional<bool> isAssetCanBeDisplayed(const tov::PhotoAsset& asset) override
    {
        if (!answersDisplayed)
            return std::nullopt;
        return asset.valueForKey("filename") != "hidden.jpg";
    }
    // Refuses another file name than the display question does, so the name that gets left out
    // shows which of the two questions was asked.
    std::optional<bool> isAssetCanSelect(const tov::PhotoAsset& asset) override
    {
        return asset.valueForKey("filename") != "old-question.jpg";
    }
    // Switches between a delegate that answers the display question and one that leaves it open.
    bool answersDisplayed { true };
};

TEST_F(Manager, AssetModelsFollowTheMediaFlagsTheSizeLimitAndTheDelegate)
{
    // The names matter as much as the kinds: a GIF is recognised by its file name, in upper or
    // lower case. The photo keeps the default 100 x 100 pixels, which the size limit below depends
    // on.
    const auto photo = makeAsset(tov::AssetMediaType::Image, "a.jpg");
    const auto upperGif = makeAsset(tov::AssetMediaType::Image, "b.GIF");
    const auto lowerGif = makeAsset(tov::AssetMediaType::Image, "c.gif");
    const auto video = makeAsset(tov::AssetMediaType::Video, "d.mov", 1920, 1080, 7.4);
    const auto audio = makeAsset(tov::AssetMediaType::Audio, "e.m4a");

    EXPECT_EQ(ZKOSFenwaImageIccpManager::getAssetType(*photo), FenwaAssetModelMediaType::Photo);
    EXPECT_EQ(ZKOSFenwaImageIccpManager::getAssetType(*upperGif), FenwaAssetModelMediaType::PhotoGif);
    EXPECT_EQ(ZKOSFenwaImageIccpManager::getAssetType(*lowerGif), FenwaAssetModelMediaType::PhotoGif);
    EXPECT_EQ(ZKOSFenwaImageIccpManager::getAssetType(*video), FenwaAssetModelMediaType::Video);
    EXPECT_EQ(ZKOSFenwaImageIccpManager::getAssetType(*audio), FenwaAssetModelMediaType::Audio);

    // Videos only: photos and GIFs are left out, audio passes both flags.
    EXPECT_EQ(manager->assetModelWithAssetAllowPickingVideoAllowPickingImage(photo, true, false), nullptr);
    EXPECT_EQ(manager->assetModelWithAssetAllowPickingVideoAllowPickingImage(lowerGif, true, false), nullptr);
    EXPECT_NE(manager->assetModelWithAssetAllowPickingVideoAllowPickingImage(audio, true, false), nullptr);
    auto videoModel = manager->assetModelWithAssetAllowPickingVideoAllowPickingImage(video, true, false);
    ASSERT_NE(videoModel, nullptr);
    // The duration of 7.4 seconds passes through the same rounding and formatting as above and
    // becomes "0:07". The photo has a duration of 0 and so reads "0:00".
    EXPECT_EQ(videoModel->timeLength, "0:07");
    EXPECT_EQ(manager->assetModelWithAssetAllowPickingVideoAllowPickingImage(video, false, true), nullptr);
    auto photoModel = manager->assetModelWithAssetAllowPickingVideoAllowPickingImage(photo, false, true);
    ASSERT_NE(photoModel, nullptr);
    EXPECT_EQ(photoModel->timeLength, "0:00");

    // Too small assets are left out only when the picker hides them.
    manager->setMinPhotoWidthSelectable(200);
    EXPECT_FALSE(manager->isPhotoSelectableWithAsset(*photo));
    EXPECT_NE(manager->assetModelWithAssetAllowPickingVideoAllowPickingImage(photo, true, true), nullptr);
    manager->setHideWhenCanNotSelect(true);
    EXPECT_EQ(manager->assetModelWithAssetAllowPickingVideoAllowPickingImage(photo, true, true), nullptr);
    EXPECT_NE(manager->assetModelWithAssetAllowPickingVideoAllowPickingImage(video, true, true), nullptr);
    // Must be off again before the delegate is tried: the assets made below are 100 pixels wide
    // too and would be left out for their size, whatever the delegate says.
    manager->setHideWhenCanNotSelect(false);

    // The display question alone decides when the delegate answers it.
    auto delegate = std::make_shared<FilteringDelegate>();
    manager->setPickerDelegate(delegate);
    const auto hidden = makeAsset(tov::AssetMediaType::Image, "hidden.jpg");
    const auto old = makeAsset(tov::AssetMediaType::Image, "old-question.jpg");
    EXPECT_EQ(manager->assetModelWithAssetAllowPickingVideoAllowPickingImage(hidden, true, true), nullptr);
    EXPECT_NE(manager->assetModelWithAssetAllowPickingVideoAllowPickingImage(old, true, true), nullptr);
    // From here the selection question decides, so the two results swap: "hidden.jpg" gets a model
    // and "old-question.jpg" does not.
    delegate->answersDisplayed = false;
    EXPECT_NE(manager->assetModelWithAssetAllowPickingVideoAllowPickingImage(hidden, true, true), nullptr);
    EXPECT_EQ(manager->assetModelWithAssetAllowPickingVideoAllowPickingImage(old, true, true), nullptr);
    // createModelWithAsset asks nobody.
    EXPECT_NE(manager->createModelWithAsset(old), nullptr);
}

TEST_F(Manager, DisplayTargetSizesFollowTheRequestedWidthAndTheAspect)
{
    // The picker's settings on the default 390-point phone.
    manager->setColumnNumber(3);
    // Three columns give 2 x ((390 - 12) / 3 - 4) = 2 x 122 = 244 pixels a side.
    EXPECT_EQ(ZKOSFenwaImageIccpManager::thumbnailSize(), (tov::Size { 244, 244 }));
    manager->setColumnNumber(4);
    manager->setPhotoWidth(828);
    manager->setPhotoPreviewMaxWidth(600);
    // The reference width is half the photo width, 828 / 2 = 414. These checks are fatal because
    // every expected size in the table is worked out from this width and the scale of 2.
    ASSERT_EQ(ZKOSFenwaImageIccpManager::referenceWidth(), 414);
    ASSERT_EQ(ZKOSFenwaImageIccpManager::screenScale(), 2);
    const tov::Size thumbnail { 181, 181 }; // 2 x ((390 - 12) / 4 - 4)
    // Setting the photo width moved the reference width to 414 but not the thumbnail: it still
    // follows from 390 points. Worked out from 414 it would be 193.
    EXPECT_EQ(ZKOSFenwaImageIccpManager::thumbnailSize(), thumbnail);

    struct Case {
        double width;
        int64_t pixelWidth;
        int64_t pixelHeight;
        tov::Size expected;
    };
    // From the reference width up, the base is twice the requested width, and the height follows
    // the photo's aspect. For the panorama 828 is multiplied by its aspect of 3, giving 2484 x
    // 828; for the strip 828 is halved to 414, and 414 x 1000 / 100 = 4140. Below the reference
    // width the target is a square: 80 x 3 = 240 beats 181, but 50 x 3 = 150 does not, so the
    // thumbnail stays.
    const Case cases[] = {
        { 414, 3000, 1000, { 2484, 828 } }, // a panorama is asked at its full aspect
        { 414, 100, 1000, { 414, 4140 } }, // a tall strip at half width
        { 414, 4000, 3000, { 828, 621 } }, // the reference width itself is no thumbnail
        { 600, 3000, 4000, { 1200, 1600 } },
        // Below the reference width: the thumbnail, or the width's own pixels on the
        // phone's screen (scale 3) when those are more, so no cell shows an enlarged picture.
        { 413, 4000, 3000, { 1239, 1239 } },
        { 80, 4000, 3000, { 240, 240 } },
        { 50, 4000, 3000, thumbnail },
    };
    // The screen's pixel scale is separate from the scale of 2 used for previews; it counts only
    // for the widths below 414 in this table.
    ZKOSFenwaImageIccpManager::setScreenPixelScale(3);
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::to_string(testCase.width) + " " + std::to_string(testCase.pixelWidth) + "x" + std::to_string(testCase.pixelHeight));
        EXPECT_EQ(ZKOSFenwaImageIccpManager::targetSizeForPhotoWidth(testCase.width, testCase.pixelWidth, testCase.pixelHeight, 600),
            testCase.expected);
    }
    EXPECT_EQ(manager->defaultPhotoWidth(), 414);
}

// A 3 x 2 bitmap whose every pixel has its own red value: 10 + 40 x index.
std::shared_ptr<tov::Image> numberedImage(tov::ImageOrientation orientation)
{
    // Four bytes a pixel in the order blue, green, red, alpha, so a row takes 3 x 4 = 12 bytes.
    // The largest red value is 10 + 40 x 5 = 210, which still fits in a byte.
    std::vector<uint8_t> pixels(3 * 2 * 4);
    for (int index = 0; index < 6; ++index) {
        pixels[index * 4 + 0] = 0; // blue
        pixels[index * 4 + 1] = 0; // green
        pixels[index * 4 + 2] = static_cast<uint8_t>(10 + 40 * index); // red
        pixels[index * 4 + 3] = 255;
    }
    auto image = tov::Image::fromPixels(3, 2, pixels.data(), 12).releaseValue();
    return tov::Image::withScaleAndOrientation(image, 1, orientation);
}

// Rows are found through the stride, since an image may keep more bytes a row than its pixels
// need. The offset of 2 picks red.
int redAt(const tov::Image& image, int x, int y)
{
    return image.data()[y * image.stride() + x * 4 + 2];
}

TEST_F(Manager, FixOrientationRedrawsEachOfTheEightOrientationsUpright)
{
    using O = tov::ImageOrientation;
    // Which stored pixel (column, row of the 3 x 2 bitmap) shows at each upright place.
    struct Case {
        O orientation;
        std::function<std::pair<int, int>(int x, int y)> stored;
    };
    const int W = 3, H = 2;
    // Each function maps an upright place back to the stored pixel that must appear there. For a
    // quarter turn clockwise the upright image is 2 x 3, and its top left place (0, 0) takes
    // stored pixel (0, 1), whose red value is 10 + 40 x 3 = 130.
    const std::vector<Case> cases {
        { O::Up, [](int x, int y) { return std::pair { x, y }; } },
        { O::Down, [&](int x, int y) { return std::pair { W - 1 - x, H - 1 - y }; } },
        { O::UpMirrored, [&](int x, int y) { return std::pair { W - 1 - x, y }; } },
        { O::DownMirrored, [&](int x, int y) { return std::pair { x, H - 1 - y }; } },
        { O::Right, [&](int x, int y) { return std::pair { y, H - 1 - x }; } }, // a quarter turn clockwise
        { O::Left, [&](int x, int y) { return std::pair { W - 1 - y, x }; } }, // a quarter turn counter-clockwise
        { O::LeftMirrored, [](int x, int y) { return std::pair { y, x }; } }, // transposed
        { O::RightMirrored, [&](int x, int y) { return std::pair { W - 1 - y, H - 1 - x }; } }, // transversed
    };
    // Turning is a setting of the manager; with it off, images come back as they are, as the end
    // of this test shows.
    manager->setShouldFixOrientation(true);
    for (const auto& testCase : cases) {
        SCOPED_TRACE(static_cast<int>(testCase.orientation));
        const auto source = numberedImage(testCase.orientation);
        const auto upright = manager->fixOrientation(source);
        ASSERT_NE(upright, nullptr);
        EXPECT_EQ(upright->orientation(), O::Up);
        // The four orientations that involve a quarter turn exchange width and height, so the
        // result is 2 x 3 instead of 3 x 2. The sizes are checked fatally because the loops read
        // pixels within them.
        const bool swaps = tov::orientationSwapsAxes(testCase.orientation);
        ASSERT_EQ(upright->pixelWidth(), swaps ? H : W);
        ASSERT_EQ(upright->pixelHeight(), swaps ? W : H);
        for (int y = 0; y < upright->pixelHeight(); ++y) {
            for (int x = 0; x < upright->pixelWidth(); ++x) {
                // Every pixel is compared, and since each has its own value, a mirrored or wrongly
                // turned result cannot pass by chance.
                const auto [column, row] = testCase.stored(x, y);
                EXPECT_EQ(redAt(*upright, x, y), 10 + 40 * (row * W + column)) << "at " << x << "," << y;
            }
        }
        if (testCase.orientation == O::Up) {
            EXPECT_EQ(upright, source) << "an upright image is returned untouched";
        }
    }
    manager->setShouldFixOrientation(false);
    // Compares the pointers: with the setting off even a turned image is handed back as the same
    // object, with its orientation still on it.
    const auto turned = numberedImage(O::Right);
    EXPECT_EQ(manager->fixOrientation(turned), turned);
}

TEST(ZKOSFenwaImageIccpManagerImages, ScaleImageOnlyShrinks)
{
    auto image = tov::Image::fromPixels(100, 50, std::vector<uint8_t>(100 * 50 * 4, 200).data(), 400, 2.0).releaseValue();
    // 50 x 25 points at scale 2.
    auto smaller = ZKOSFenwaImageIccpManager::scaleImageToSize(image, { 20, 10 });
    // The target is in points and the result has scale 1, so 20 x 10 points become 20 x 10 pixels,
    // down from 100 x 50.
    ASSERT_NE(smaller, image);
    EXPECT_EQ(smaller->scale(), 1);
    EXPECT_EQ(smaller->pixelWidth(), 20);
    EXPECT_EQ(smaller->pixelHeight(), 10);
    // A target equal to the size in points returns the same object, so callers must not count on
    // getting a copy.
    EXPECT_EQ(ZKOSFenwaImageIccpManager::scaleImageToSize(image, { 50, 25 }), image);
    // The target is lower than the image, 10 against 25, but wider, 400 against 50. That is enough
    // to leave the image alone.
    EXPECT_EQ(ZKOSFenwaImageIccpManager::scaleImageToSize(image, { 400, 10 }), image);
}

TEST(ZKOSFenwaImageIccpManagerFiles, ExportNamesAreFreshFilesInThePrivateTemporaryFolder)
{
    // Two calls in a row must give different paths, so that two exports do not write to the same
    // file.
    const auto first = ZKOSFenwaImageIccpManager::getVideoOutputPath();
    const auto second = ZKOSFenwaImageIccpManager::getVideoOutputPath();
    ASSERT_FALSE(first.isError()) << first.error().toString();
    ASSERT_FALSE(second.isError());
    EXPECT_NE(first.value(), second.value());
    const auto tmp = tov::Sandbox::current()->temporaryDirectory();
    for (const auto& path : { first.value(), second.value() }) {
        EXPECT_EQ(std::filesystem::path(path).parent_path(), tmp);
        EXPECT_TRUE(std::filesystem::path(path).filename().string().starts_with("video-"));
        EXPECT_EQ(std::filesystem::path(path).extension(), ".mp4");
        // The file is already there when the path is returned, which keeps the name taken. Whoever
        // writes the export has to expect an existing file at that path.
        EXPECT_TRUE(std::filesystem::exists(path));
    }
}

}
