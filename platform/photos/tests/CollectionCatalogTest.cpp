/*
 * Tests which collections CollectionCatalog::fetch returns for a request and how many assets each
 * one counts. The fixture fills a real index with items that each differ in one respect, and
 * counts reduces a fetch to a map from title to count. Comparing whole maps means that a missing
 * or an additional title fails a test just as a wrong number does.
 */
#include "PhotosTestSupport.h"

#include "platform/photos/internal/CollectionCatalog.h"
#include "platform/photos/internal/PhotoIndex.h"

#include <map>

namespace tov::test {

namespace {

// Four photos (one hidden, one a favorite, one added long ago), two videos, one item in
// Recently Deleted and one user album holding a photo.
class CollectionCatalogTest : public ::testing::Test {
protected:
    // A fixed present, used for the added dates and for the cutoff in counts, so results do not
    // depend on when the test runs.
    static constexpr double kNow = 1'700'000'000.0;

    void SetUp() override
    {
        root = makeTemporaryFolder();
        auto opened = PhotoIndex::open(root + "/Photos.sqlite");
        ASSERT_FALSE(opened.isError()) << opened.error().toString();
        index = opened.releaseValue();
        ASSERT_FALSE(index->begin().isError());
        // Fills in a plain record added at kNow, then lets adjust change the one property that the
        // item is there to show.
        auto add = [&](const std::string& identifier, AssetMediaType type, auto&& adjust) {
            AssetRecord record;
            record.localIdentifier = identifier;
            record.mediaType = type;
            record.addedDate = kNow;
            record.originalFilename = identifier;
            record.storedFilename = identifier;
            adjust(record);
            ASSERT_FALSE(index->insertAsset(record).isError());
        };
        auto plain = [](AssetRecord&) {};
        add("photo", AssetMediaType::Image, plain);
        add("hidden", AssetMediaType::Image, [](AssetRecord& r) { r.hidden = true; });
        add("favorite", AssetMediaType::Image, [](AssetRecord& r) { r.favorite = true; });
        // Ninety days back, well before the one-day cutoff that counts passes.
        add("old", AssetMediaType::Image, [](AssetRecord& r) { r.addedDate = kNow - 90 * 24 * 3600; });
        add("video1", AssetMediaType::Video, plain);
        add("video2", AssetMediaType::Video, plain);
        add("deleted", AssetMediaType::Image, plain);
        // The item is inserted like the others and then marked, so its row stays in the index and
        // can be counted under Recently Deleted.
        ASSERT_FALSE(index->markDeleted("deleted", kNow).isError());
        AlbumRecord album;
        album.localIdentifier = "album";
        album.title = "Trip";
        ASSERT_FALSE(index->insertAlbum(album).isError());
        ASSERT_FALSE(index->addToAlbum("album", "photo").isError());
        ASSERT_FALSE(index->commit().isError());
    }
    void TearDown() override
    {
        // Closes the index before its database file is removed with the folder.
        index.reset();
        std::filesystem::remove_all(root);
    }
    // Fetches and keys the results by title. The map sorts them, so the order in which fetch lists
    // collections is not checked.
    std::map<std::string, size_t> counts(const photos::CollectionCatalog::Request& request, bool readable)
    {
        // The last value is the cutoff for Recently Added, one day before kNow.
        photos::CollectionCatalog::Access access { readable, false, kNow - 24 * 3600 };
        std::map<std::string, size_t> found;
        for (const auto& collection : photos::CollectionCatalog::fetch(*index, request, access))
            found[collection->localizedTitle] = collection->estimatedAssetCount;
        return found;
    }

    std::string root;
    std::unique_ptr<PhotoIndex> index;
};

TEST_F(CollectionCatalogTest, EverySmartAlbumCountsWhatItsRuleSelectsAndTheAlbumsFollow)
{
    // Of the seven items, Recents leaves out "hidden" and "deleted", which gives 5: photo,
    // favorite, old, video1 and video2. Recently Added also loses "old" and has 4. Trip counts the
    // one photo that was put into it.
    const std::map<std::string, size_t> expected {
        { "Recents", 5 },
        { "Videos", 2 },
        { "Favorites", 1 },
        { "Recently Added", 4 },
        { "Hidden", 1 },
        { "Recently Deleted", 1 },
        { "Trip", 1 },
    };
    EXPECT_EQ(counts({}, true), expected);
    for (auto& [title, count] : counts({}, false))
        EXPECT_EQ(count, 0u) << title << " is listed without access, but counts nothing";
}

TEST_F(CollectionCatalogTest, RequestsNarrowByTypeIdentifierTitleAndContainedAsset)
{
    using Request = photos::CollectionCatalog::Request;
    Request byIdentifier;
    // The identifier is asked from the catalog itself, so the test does not depend on how it is
    // spelled.
    byIdentifier.identifiers = { photos::CollectionCatalog::smartAlbumIdentifier(AssetCollectionSubtype::SmartAlbumVideos) };
    Request userAlbums;
    userAlbums.type = AssetCollectionType::Album;
    Request byTitle;
    byTitle.options.localizedTitle = "Favorites";
    Request holdingPhoto;
    // Asking by contained asset finds user albums and not smart ones: "photo" gives Trip alone
    // although Recents counts it too, and "video1" gives nothing although Videos counts it.
    holdingPhoto.containingAsset = "photo";
    Request holdingVideo;
    holdingVideo.containingAsset = "video1";
    const std::pair<Request, std::map<std::string, size_t>> cases[] = {
        { byIdentifier, { { "Videos", 2 } } },
        { userAlbums, { { "Trip", 1 } } },
        { byTitle, { { "Favorites", 1 } } },
        { holdingPhoto, { { "Trip", 1 } } },
        { holdingVideo, {} },
    };
    // The requests are fetched with access granted, so the counts are compared along with the
    // titles.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(counts(cases[i].first, true), cases[i].second) << "case " << i;
}

} // namespace

} // namespace tov::test
