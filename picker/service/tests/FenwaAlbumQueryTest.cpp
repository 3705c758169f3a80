/*
 * Tests the album query at three levels: the fetch options built from a media filter and a sort,
 * the albums and camera roll found in a library, and the asset models made from a fetch result.
 * The first test needs no library. The others share a fixture that fills one with a photo, a video
 * and four albums, and that switches the shared picker configuration on before a test and off
 * after it.
 */
#include "picker/service/FenwaAlbumQuery.h"
#include "picker/service/FenwaImagePickerConfig.h"
#include "platform/foundation/Device.h"
#include "platform/photos/AssetCollectionChangeRequest.h"
#include "platform/photos/tests/PhotosTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(FenwaAlbumQuery, FetchOptionsCarryTheMediaFilterAndTheSort)
{
    using Key = tov::AssetSortKey;
    using Sort = FenwaAlbumQuery::Sort;
    struct Case {
        const char* name;
        bool video;
        bool image;
        Sort sort;
        std::optional<tov::AssetMediaType> mediaType;
        std::vector<std::pair<Key, bool>> descriptors;
    };
    // Each sort reads as library order, sort kind, ascending, so { false, kSortByModificationDate,
    // true } must give the single descriptor { ModificationDate, true }. Allowing both kinds of
    // media leaves the media type unset. Sorting by size takes three descriptors, and their order
    // counts because whole vectors are compared below.
    const Case cases[] = {
        { "everything, newest first", true, true, { false, FenwaAlbumQuery::kSortByCreationDate, false }, std::nullopt,
            { { Key::CreationDate, false } } },
        { "images, by change", false, true, { false, FenwaAlbumQuery::kSortByModificationDate, true }, tov::AssetMediaType::Image,
            { { Key::ModificationDate, true } } },
        { "videos, by size", true, false, { false, FenwaAlbumQuery::kSortBySize, false }, tov::AssetMediaType::Video,
            { { Key::Duration, false }, { Key::PixelWidth, false }, { Key::PixelHeight, false } } },
        // Neither allowed: the later rule wins and only videos are asked for.
        { "nothing allowed", false, false, {}, tov::AssetMediaType::Video, { { Key::CreationDate, false } } },
        { "the library's own order", true, true, { true, FenwaAlbumQuery::kSortBySize, true }, std::nullopt, {} },
        { "an unknown sort", true, true, { false, 7, true }, std::nullopt, {} },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto options = FenwaAlbumQuery::fetchOptions(testCase.video, testCase.image, testCase.sort);
        EXPECT_EQ(options.mediaType, testCase.mediaType);
        std::vector<std::pair<Key, bool>> descriptors;
        for (const auto& descriptor : options.sortDescriptors)
            descriptors.emplace_back(descriptor.key, descriptor.ascending);
        EXPECT_EQ(descriptors, testCase.descriptors);
    }
}

class RefusingDelegate : public FenwaImagePickerControllerDelegate {
public:
    std::optional<bool> isAlbumCanSelectResult(const std::string& albumName, const tov::FetchResult<tov::PhotoAsset>&) override
    {
        if (albumName == "Private")
            return false;
        // No answer, as opposed to false, leaves the album in the list.
        return std::nullopt;
    }
};

// A query over a photo library of the test's own.
class AlbumQueryLibrary : public tov::test::PhotoLibraryTest {
protected:
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        // An album's asset models are made by the service under the picker's options.
        auto config = FenwaImagePickerConfig::sharedInstance();
        config->setAllowPickingImage(true);
        config->setAllowPickingVideo(true);
        openLibrary();
        photo = createAsset(writeFixture("photo.jpg", tov::test::makeJpeg(40, 30)));
        const std::string moviePath = folder + "/clip.mp4";
        tov::test::writeMovie(moviePath, 64, 48, 10, 10);
        video = createAsset(moviePath, true);
        // The photo is in three albums and the video in two, which makes five memberships of two
        // assets. Films is the only album without a photo, and the images-only check depends on
        // that.
        addAlbum("Trips", { photo, video });
        addAlbum("Films", { video });
        addAlbum("Private", { photo });
        addAlbum("Compressed", { photo });
    }
    void TearDown() override
    {
        // The configuration is a shared instance that outlives the fixture, so both switches are
        // turned off for the tests that follow.
        auto config = FenwaImagePickerConfig::sharedInstance();
        config->setAllowPickingImage(false);
        config->setAllowPickingVideo(false);
        PhotoLibraryTest::TearDown();
    }
    void addAlbum(const std::string& title, const std::vector<std::string>& identifiers)
    {
        auto result = library->performChangesAndWait([&] {
            tov::AssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle(title)->addAssetsWithIdentifiers(identifiers);
        });
        // A fatal assertion leaves only this helper; SetUp would carry on with its next line,
        // though the test is already marked as failed.
        ASSERT_FALSE(result.isError()) << result.error().toString();
    }
    FenwaAlbumQuery query(bool allowVideo, bool allowImage) const
    {
        // The default sort, no delegate and no app album name; a test sets the last two on the
        // query it gets.
        return { FenwaAlbumQuery::fetchOptions(allowVideo, allowImage, {}), tov::Device::current().systemVersion, nullptr, {} };
    }
    static std::vector<std::string> namesOf(const FenwaAlbumQuery::AlbumModels& albums)
    {
        std::vector<std::string> names;
        for (const auto& album : albums)
            names.push_back(album->name);
        return names;
    }
    static bool lists(const std::vector<std::string>& names, const std::string& name)
    {
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    std::string photo;
    std::string video;
};

TEST_F(AlbumQueryLibrary, AlbumsFollowTheMediaFilterTheDelegateAndTheAppAlbumName)
{
    auto everything = query(true, true);
    auto names = namesOf(everything.allAlbums(false));
    ASSERT_FALSE(names.empty());
    // Without an app album name nothing but the camera roll is put first.
    EXPECT_NE(names.front(), "Compressed");
    for (const char* name : { "Trips", "Films", "Private", "Compressed" })
        EXPECT_TRUE(lists(names, name)) << name;

    everything.appAlbumName = "Compressed";
    everything.delegate = std::make_shared<RefusingDelegate>();
    names = namesOf(everything.allAlbums(false));
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "Compressed");
    // Private was listed in the first pass, so its absence now comes from the delegate's false.
    EXPECT_FALSE(lists(names, "Private"));

    // Images only: the album of nothing but a film is left out.
    names = namesOf(query(false, true).allAlbums(false));
    EXPECT_FALSE(lists(names, "Films"));
    // Trips holds the photo as well as the video, so it stays when videos are not allowed.
    EXPECT_TRUE(lists(names, "Trips"));
}

TEST_F(AlbumQueryLibrary, TheCameraRollCountsItsAssetsAndMakesModelsOnlyWhenAsked)
{
    const auto lazy = query(true, true).cameraRoll(false);
    ASSERT_NE(lazy, nullptr);
    EXPECT_TRUE(lazy->isCameraRoll);
    // The two assets are counted once each, however many albums hold them, and the count is known
    // although no models were made.
    EXPECT_EQ(lazy->count, 2);
    EXPECT_TRUE(lazy->models.empty());

    const auto videos = query(true, false).cameraRoll(true);
    ASSERT_NE(videos, nullptr);
    EXPECT_EQ(videos->count, 1);
    ASSERT_EQ(videos->models.size(), 1u);
    EXPECT_EQ(videos->models[0]->type, FenwaAssetModelMediaType::Video);
}

TEST_F(AlbumQueryLibrary, AssetsKeepTheFetchOrderAndPassTheFilter)
{
    const auto result = tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ video, photo });
    ASSERT_EQ(result.count(), 2u);
    FenwaAssetFilter filter;
    filter.allowPickingImage = true;
    filter.allowPickingVideo = true;
    auto models = FenwaAlbumQuery::assetsIn(result, filter);
    ASSERT_EQ(models.size(), 2u);
    // The expected order is read from the result, not from the identifiers passed in, so the test
    // does not rest on how the fetch arranges them.
    EXPECT_EQ(models[0]->asset->localIdentifier, result.objectAtIndex(0)->localIdentifier);
    EXPECT_EQ(models[1]->asset->localIdentifier, result.objectAtIndex(1)->localIdentifier);

    // The fetch result still holds both assets; the filter alone drops the video while the models
    // are made.
    filter.allowPickingVideo = false;
    models = FenwaAlbumQuery::assetsIn(result, filter);
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0]->type, FenwaAssetModelMediaType::Photo);
}

}
