/*
 * Checks how the photo library answers fetches: order, filters, album titles and the facts carried
 * by the returned objects. The fixture imports two photos and two movies whose sizes, durations
 * and dates disagree, and the tests query them through PhotoAsset, AssetCollection and
 * AssetResource. The static fetch calls name no library, so they rely on the one the fixture
 * opened in SetUp. Expected lists are written in terms of the import order wide, tall, short,
 * long, so changing one fixture value can alter the result of several tests.
 */
#include "PhotosTestSupport.h"

#include "platform/foundation/Locale.h"
#include "platform/photos/AssetCollection.h"
#include "platform/photos/AssetCollectionChangeRequest.h"
#include "platform/photos/AssetResource.h"

namespace tov::test {

namespace {

// Reduces a result to its identifiers in result order, so a whole ordering can be compared in one
// expectation and a mismatch prints as two lists. An empty result gives an empty vector.
std::vector<std::string> identifiersOf(const FetchResult<PhotoAsset>& result)
{
    std::vector<std::string> identifiers;
    for (const auto& asset : result)
        identifiers.push_back(asset->localIdentifier);
    return identifiers;
}

class PhotoLibraryFetch : public PhotoLibraryTest {
protected:
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        openLibrary();
        // Import order: wide photo, tall photo, short video, long video. Creation dates
        // and sizes are chosen so that every sort key gives its own order.
        wide = createAsset(writeFixture("wide.jpg", makeJpeg(64, 16)));
        tall = createAsset(writeFixture("tall.png", makePng(8, 48)));
        std::string shortPath = folder + "/short.mov";
        // The last two numbers are frames per second and frame count: 10 frames at 10 per second
        // last 1 second, and the 30 frames of the long movie last 3.
        writeMovie(shortPath, 32, 24, 10, 10);
        shortVideo = createAsset(shortPath, true);
        std::string longPath = folder + "/long.mp4";
        writeMovie(longPath, 16, 32, 10, 30);
        longVideo = createAsset(longPath, true);
        // Read upwards these dates give tall 1000, long 2000, wide 3000, short 4000, which matches
        // neither the import order nor the modification order below.
        std::vector<std::pair<std::string, double>> dates { { wide, 3000 }, { tall, 1000 }, { shortVideo, 4000 }, { longVideo, 2000 } };
        // Modified in this order, so modification dates rise: long, wide, tall, short.
        for (const auto& identifier : { longVideo, wide, tall, shortVideo }) {
            // The pairs are in import order but the loop runs in modification order, so the date
            // is looked up by identifier instead of by position.
            double date = 0;
            for (const auto& [id, value] : dates) {
                if (id == identifier)
                    date = value;
            }
            auto assets = PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier });
            ASSERT_EQ(assets.count(), 1u);
            // Each date is set in a change of its own. One change for all four assets would not
            // give the modification dates a sequence to sort by.
            ASSERT_FALSE(library->performChangesAndWait([&] {
                                    AssetChangeRequest::changeRequestForAsset(*assets[0])->setCreationDate(date);
                                })
                             .isError());
        }
    }

    // Local identifiers returned by createAsset(), not file paths. They stay fixed for the whole
    // test and are what the expected lists are made of.
    std::string wide, tall, shortVideo, longVideo;
};

TEST_F(PhotoLibraryFetch, SortsByEveryKeyInBothDirections)
{
    struct Case {
        AssetSortKey key;
        std::vector<std::string> ascending;
    };
    // Widths rise 8, 16, 32, 64 and heights rise 16, 24, 32, 48, and the two put the assets in
    // different orders. A key mapped to the wrong column therefore shows up as a wrong list.
    std::vector<Case> cases {
        { AssetSortKey::CreationDate, { tall, longVideo, wide, shortVideo } },
        { AssetSortKey::ModificationDate, { longVideo, wide, tall, shortVideo } },
        // Photos have no duration: they tie at 0 and keep import order.
        { AssetSortKey::Duration, { wide, tall, shortVideo, longVideo } },
        { AssetSortKey::PixelWidth, { tall, longVideo, shortVideo, wide } },
        { AssetSortKey::PixelHeight, { wide, shortVideo, longVideo, tall } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(SortDescriptor::keyName(testCase.key));
        FetchOptions options;
        options.sortDescriptors = { { testCase.key, true } };
        EXPECT_EQ(identifiersOf(PhotoAsset::fetchAssetsWithOptions(options)), testCase.ascending);
        options.sortDescriptors = { { testCase.key, false } };
        auto descending = identifiersOf(PhotoAsset::fetchAssetsWithOptions(options));
        // Durations are 0, 0, 1 and 3 seconds. Plainly reversing the ascending list would end in
        // tall, wide, but the tied photos must still come as wide, tall, so this key needs its own
        // expected list.
        if (testCase.key == AssetSortKey::Duration) {
            // Ties keep import order in both directions.
            EXPECT_EQ(descending, (std::vector<std::string> { longVideo, shortVideo, wide, tall }));
        } else {
            EXPECT_EQ(descending, std::vector<std::string>(testCase.ascending.rbegin(), testCase.ascending.rend()));
        }
    }
}

TEST_F(PhotoLibraryFetch, SortKeysApplyInOrderAndNamesOutsideTheWhitelistAreRefused)
{
    FetchOptions options;
    // The photos tie on duration, so width decides: 64 puts wide before tall with 8. Height would
    // say the opposite, 48 before 16, so the expected list also shows that the third key does not
    // override the second.
    options.sortDescriptors = { { AssetSortKey::Duration, false }, { AssetSortKey::PixelWidth, false }, { AssetSortKey::PixelHeight, false } };
    EXPECT_EQ(identifiersOf(PhotoAsset::fetchAssetsWithOptions(options)), (std::vector<std::string> { longVideo, shortVideo, wide, tall }));

    EXPECT_EQ(SortDescriptor::withKeyName("pixelWidth", true), (SortDescriptor { AssetSortKey::PixelWidth, true }));
    // A harmless-looking name is refused just like one carrying SQL: the result tests false unless
    // the name is a known key. Matching is on the whole text, as the next name begins with a valid
    // key.
    EXPECT_FALSE(SortDescriptor::withKeyName("size", true));
    EXPECT_FALSE(SortDescriptor::withKeyName("creationDate; DROP TABLE assets", true));
}

TEST_F(PhotoLibraryFetch, WithoutSortKeysAssetsComeInImportOrder)
{
    EXPECT_EQ(identifiersOf(PhotoAsset::fetchAssetsWithOptions()), (std::vector<std::string> { wide, tall, shortVideo, longVideo }));
    // The user library smart album must agree with a plain fetch both in its count and in the
    // order of its members.
    auto recents = AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::SmartAlbum, AssetCollectionSubtype::SmartAlbumUserLibrary);
    ASSERT_EQ(recents.count(), 1u);
    EXPECT_EQ(recents[0]->estimatedAssetCount, 4u);
    EXPECT_EQ(identifiersOf(PhotoAsset::fetchAssetsInAssetCollection(*recents[0])), (std::vector<std::string> { wide, tall, shortVideo, longVideo }));
}

TEST_F(PhotoLibraryFetch, SmartAlbumsAreTitledAndFoundInTheLanguageTheAppRunsIn)
{
    struct Case {
        const char* language;
        const char* recents;
        const char* deleted;
    };
    for (const auto& c : { Case { "en", "Recents", "Recently Deleted" }, Case { "ja", "最近の項目", "最近削除した項目" },
             Case { "ar", "الأحدث", "المحذوفة مؤخرًا" }, Case { "de-CH", "Neueste", "Zuletzt gelöscht" } }) {
        SCOPED_TRACE(c.language);
        // The override has to be set before the fetches, since both the title read back and the
        // title searched for depend on it. "de-CH" has a region and still gets the German titles.
        Locale::setPreferredLanguagesOverride(std::vector<std::string> { c.language });
        auto recents = AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::SmartAlbum, AssetCollectionSubtype::SmartAlbumUserLibrary);
        ASSERT_EQ(recents.count(), 1u);
        EXPECT_EQ(recents[0]->localizedTitle, c.recents);
        FetchOptions byTitle;
        byTitle.localizedTitle = c.deleted;
        // With the subtype left open, the title is what singles out one smart album. Searching by
        // the localized text shows that the filter compares against the title in the current
        // language, not a fixed English one.
        auto deleted = AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::SmartAlbum, AssetCollectionSubtype::Any, byTitle);
        ASSERT_EQ(deleted.count(), 1u);
        EXPECT_EQ(deleted[0]->assetCollectionSubtype, AssetCollectionSubtype::SmartAlbumRecentlyDeleted);
    }
}

TEST_F(PhotoLibraryFetch, MediaTypeFilterKeepsOnlyThatType)
{
    // The same filter is reached in two ways, through the options and through the media type call.
    // Both keep import order, and a type with no assets gives an empty result.
    FetchOptions videos;
    videos.mediaType = AssetMediaType::Video;
    EXPECT_EQ(identifiersOf(PhotoAsset::fetchAssetsWithOptions(videos)), (std::vector<std::string> { shortVideo, longVideo }));
    EXPECT_EQ(identifiersOf(PhotoAsset::fetchAssetsWithMediaType(AssetMediaType::Image)), (std::vector<std::string> { wide, tall }));
    EXPECT_EQ(PhotoAsset::fetchAssetsWithMediaType(AssetMediaType::Audio).count(), 0u);
}

TEST_F(PhotoLibraryFetch, FetchByIdentifiersKeepsTheGivenOrderAndSkipsUnknownOnes)
{
    // The long movie was imported last and wide first, so this order cannot come from import
    // order. The unknown identifier leaves no gap: wide moves up to index 1.
    auto result = PhotoAsset::fetchAssetsWithLocalIdentifiers({ longVideo, "no-such-asset/L0/001", wide });
    EXPECT_EQ(identifiersOf(result), (std::vector<std::string> { longVideo, wide }));
    EXPECT_TRUE(result.containsObject(*result[1]));
    // Holds the number of objects visited. Setting stop in the first callback must leave it at 1;
    // a second call would make it 2.
    size_t visited = 0;
    result.enumerateObjects([&](const auto&, size_t index, bool& stop) {
        visited = index + 1;
        stop = true;
    });
    EXPECT_EQ(visited, 1u);
}

TEST_F(PhotoLibraryFetch, AssetsReportTheirFactsAndOneResource)
{
    auto asset = PhotoAsset::fetchAssetsWithLocalIdentifiers({ longVideo })[0];
    EXPECT_EQ(asset->mediaType, AssetMediaType::Video);
    EXPECT_EQ(asset->pixelWidth, 16);
    EXPECT_EQ(asset->pixelHeight, 32);
    // 30 frames at 10 per second make 3 seconds. The tolerance of 0.15 leaves room for one and a
    // half frames of container rounding.
    EXPECT_NEAR(asset->duration, 3.0, 0.15);
    EXPECT_EQ(asset->mediaSubtypes & AssetMediaSubtype::VideoHighFrameRate, 0u);
    EXPECT_EQ(asset->valueForKey("filename"), "long.mp4");
    // The resource describes the stored file, so its size is compared with that of the movie that
    // was imported: importing must not change the byte count.
    auto resources = AssetResource::assetResourcesForAsset(*asset);
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(resources[0].originalFilename, "long.mp4");
    EXPECT_EQ(resources[0].type, AssetResourceType::Video);
    EXPECT_EQ(resources[0].fileSize(), std::filesystem::file_size(folder + "/long.mp4"));
    EXPECT_EQ(resources[0].valueForKey("fileSize"), std::to_string(resources[0].fileSize()));
}

TEST_F(PhotoLibraryFetch, TitlesAndNamesWithQuotesSlashesAndDotsAreKeptAsData)
{
    // The title mixes both kinds of quotes, a path and SQL, and is used twice, once to create the
    // album and once to find it. The file name has no slash because it must be a single path
    // component on disk.
    std::string title = "Tom's \"best\" / ../../etc'; DROP TABLE albums; --";
    std::string name = "..'quoted\" name;--.JPG";
    std::string path = writeFixture(name, makeJpeg(8, 8));
    std::string identifier = createAsset(path);
    ASSERT_FALSE(library->performChangesAndWait([&] {
                            auto album = AssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle(title);
                            album->addAssetsWithIdentifiers({ identifier });
                        })
                     .isError());

    FetchOptions byTitle;
    byTitle.localizedTitle = title;
    auto albums = AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::Album, AssetCollectionSubtype::Any, byTitle);
    // Exactly one match means the title survived both the insert and the filter as one unbroken
    // value.
    ASSERT_EQ(albums.count(), 1u);
    EXPECT_EQ(albums[0]->localizedTitle, title);
    auto members = PhotoAsset::fetchAssetsInAssetCollection(*albums[0]);
    ASSERT_EQ(members.count(), 1u);
    EXPECT_EQ(members[0]->valueForKey("filename"), name);
    // The stored file has a generated name inside the library's media folder.
    std::string stored = library->storedFilePath(members[0]->record());
    // Comparing the parent folder catches a name that would lead out of media/, and the next check
    // catches original text leaking into the stored name. The original name lives on as the
    // "filename" value.
    EXPECT_EQ(std::filesystem::path(stored).parent_path(), std::filesystem::path(configuration.rootPath + "/media"));
    EXPECT_EQ(stored.find("quoted"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(stored));
    // Listing albums without a title filter shows that the table is still there and holds just the
    // one album.
    EXPECT_EQ(AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::Album, AssetCollectionSubtype::Any).count(), 1u);
}

} // namespace
} // namespace tov::test
