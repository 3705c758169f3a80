/*
 * Checks that date sorts give the right order and that SQLite takes that order from an index. The
 * fixture writes rows straight into the database before a library is opened on it, and keeps a
 * copy of each record in memory. The expected order is computed from those copies and compared
 * with what the library fetches. A last test takes the database back to its first version and
 * checks that opening it restores the sort indexes.
 */
#include "PhotosTestSupport.h"

#include "platform/photos/internal/PhotoIndex.h"

#include <sqlite3.h>

#include <algorithm>
#include <tuple>

namespace tov::test {

namespace {

// A generated library whose dates tie often and are sometimes missing, with hidden,
// deleted and video items among the photos: every sort's tie-break and NULL placing
// shows in its order.
class PhotoIndexSorting : public PhotoLibraryTest {
protected:
    static constexpr int kAssets = 300;

    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        std::filesystem::create_directories(configuration.rootPath);
        auto index = PhotoIndex::open(configuration.rootPath + "/Photos.sqlite");
        ASSERT_FALSE(index.isError()) << index.error().toString();
        // All the rows go in as one transaction, which saves a commit for each of the 300 inserts.
        ASSERT_FALSE(index.value()->begin().isError());
        for (int i = 0; i < kAssets; ++i) {
            AssetRecord record;
            record.localIdentifier = "asset-" + std::to_string(i);
            record.mediaType = i % 7 == 0 ? AssetMediaType::Video : AssetMediaType::Image;
            // The remainders give only 23 different creation dates for 300 assets, so ties are
            // common: asset-1 and asset-24 both get 14 seconds past the base. Every eleventh asset
            // has no creation date. The steps for the other properties differ, so the special
            // cases fall together in varied ways.
            if (i % 11 != 0)
                record.creationDate = 1'700'000'000.0 + (i * 37) % 23;
            if (i % 13 != 0)
                record.modificationDate = 1'700'000'000.0 + (i * 17) % 19;
            record.addedDate = 1'700'000'000.0;
            record.hidden = i % 9 == 0;
            record.originalFilename = "IMG_" + std::to_string(i) + ".JPG";
            record.storedFilename = "stored-" + std::to_string(i) + ".jpg";
            record.fileSize = static_cast<uint64_t>(1000 + i);
            record.uniformTypeIdentifier = "public.jpeg";
            ASSERT_FALSE(index.value()->insertAsset(record).isError());
            // Deletion is a separate step on a row already inserted. The copy kept below doesn't
            // carry it, so expectedOrder has to work it out again from the position.
            if (i % 17 == 0) {
                ASSERT_FALSE(index.value()->markDeleted(record.localIdentifier, 1'700'000'100.0).isError());
            }
            inserted.push_back(record);
        }
        ASSERT_FALSE(index.value()->commit().isError());
    }

    // What a sort must give, worked out here rather than by SQL: missing dates first
    // when ascending and last when descending, ties in import order.
    std::vector<std::string> expectedOrder(AssetSortKey key, bool ascending, std::optional<AssetMediaType> mediaType) const
    {
        // Pointers into the inserted records are enough here, since that list no longer changes
        // once the fixture is set up.
        std::vector<const AssetRecord*> kept;
        for (size_t i = 0; i < inserted.size(); ++i) {
            const auto& record = inserted[i];
            // This must use the same step as the fixture, or the expected list would hold assets
            // that the library leaves out.
            const bool deleted = i % 17 == 0;
            if (deleted || record.hidden || (mediaType && record.mediaType != *mediaType))
                continue;
            kept.push_back(&record);
        }
        auto value = [key](const AssetRecord* record) {
            return key == AssetSortKey::CreationDate ? record->creationDate : record->modificationDate;
        };
        // The sort has to be stable: equal dates then keep the order of insertion, which is the
        // tie-break expected of the database.
        std::stable_sort(kept.begin(), kept.end(), [&](const AssetRecord* a, const AssetRecord* b) {
            auto first = value(a);
            auto second = value(b);
            // Swapping the two values turns the order round but leaves ties alone; reversing an
            // ascending list would turn the ties round too. Sorted newest first, asset-11 and
            // asset-22 have no creation date, so both come near the end, and asset-11 still
            // precedes asset-22.
            if (!ascending)
                std::swap(first, second);
            // std::optional orders a missing value first, as SQLite orders NULL.
            return first < second;
        });
        std::vector<std::string> identifiers;
        for (const auto* record : kept)
            identifiers.push_back(record->localIdentifier);
        return identifiers;
    }

    std::vector<AssetRecord> inserted;
};

struct SortCase {
    const char* name;
    AssetSortKey key;
    bool ascending;
    std::optional<AssetMediaType> mediaType;
};

// Both dates are sorted in both directions, and two rows add a media type, since a filter could
// make SQLite choose another plan.
const SortCase kSortCases[] = {
    { "newest created first (the picker's default)", AssetSortKey::CreationDate, false, std::nullopt },
    { "oldest created first", AssetSortKey::CreationDate, true, std::nullopt },
    { "newest modified first", AssetSortKey::ModificationDate, false, std::nullopt },
    { "oldest modified first", AssetSortKey::ModificationDate, true, std::nullopt },
    { "newest created photos only", AssetSortKey::CreationDate, false, AssetMediaType::Image },
    { "oldest modified videos only", AssetSortKey::ModificationDate, true, AssetMediaType::Video },
};

// The same query serves the fetch and the plan, so the plan that is checked belongs to the order
// that is checked.
AssetQuery cameraRollQuery(const SortCase& sort)
{
    AssetQuery query;
    query.scope = AssetQuery::Scope::SmartAlbum;
    query.smartAlbum = AssetCollectionSubtype::SmartAlbumUserLibrary;
    query.options.sortDescriptors = { { sort.key, sort.ascending } };
    query.options.mediaType = sort.mediaType;
    return query;
}

TEST_F(PhotoIndexSorting, FetchResultsKeepTheirOrderAndContentForEveryDateSort)
{
    openLibrary();
    for (const auto& sort : kSortCases) {
        SCOPED_TRACE(sort.name);
        auto result = library->fetchAssets(cameraRollQuery(sort));
        std::vector<std::string> order;
        // An identifier leads back to its source record: "asset-" is six characters long, so the
        // rest of "asset-42" is the position 42 in the inserted list.
        for (const auto& asset : result) {
            order.push_back(asset->localIdentifier);
            // The asset carries its own row, not a neighbour's.
            const auto& source = inserted[static_cast<size_t>(std::stoi(asset->localIdentifier.substr(6)))];
            EXPECT_EQ(asset->creationDate, source.creationDate);
            EXPECT_EQ(asset->modificationDate, source.modificationDate);
            EXPECT_EQ(asset->mediaType, source.mediaType);
            EXPECT_EQ(asset->record().storedFilename, source.storedFilename);
            EXPECT_EQ(asset->record().fileSize, source.fileSize);
        }
        // Comparing whole lists also catches hidden or deleted assets that slip in, and visible
        // ones that are missing.
        EXPECT_EQ(order, expectedOrder(sort.key, sort.ascending, sort.mediaType));
    }
}

TEST_F(PhotoIndexSorting, DateSortsReadAnIndexInsteadOfSortingEveryRow)
{
    auto index = PhotoIndex::open(configuration.rootPath + "/Photos.sqlite");
    ASSERT_FALSE(index.isError());
    for (const auto& sort : kSortCases) {
        SCOPED_TRACE(sort.name);
        auto plan = index.value()->queryPlan(cameraRollQuery(sort));
        ASSERT_FALSE(plan.isError()) << plan.error().toString();
        // SQLite names a temporary B-tree in its plan when it has to sort rows itself. Its absence
        // alone doesn't show which index was read, so the name is looked for as well.
        EXPECT_EQ(plan->find("TEMP B-TREE"), std::string::npos) << *plan;
        EXPECT_NE(plan->find("assets_by_"), std::string::npos) << *plan;
    }
}

TEST_F(PhotoIndexSorting, AnIndexOfTheFirstVersionGainsTheSortIndexesAndKeepsItsRows)
{
    {
        // The database is changed through a plain SQLite connection, as opening it through
        // PhotoIndex would bring it up to date. The connection is closed before the library opens
        // the same file.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((configuration.rootPath + "/Photos.sqlite").c_str(), &db), SQLITE_OK);
        // The version number has to go back together with the indexes: it is what tells the next
        // opening that there is something to upgrade.
        const char* firstVersion = "DROP INDEX assets_by_creation_date; DROP INDEX assets_by_creation_date_desc;"
                                   "DROP INDEX assets_by_modification_date; DROP INDEX assets_by_modification_date_desc;"
                                   "PRAGMA user_version = 1;";
        EXPECT_EQ(sqlite3_exec(db, firstVersion, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    openLibrary();
    const auto& sort = kSortCases[0];
    std::vector<std::string> order;
    for (const auto& asset : library->fetchAssets(cameraRollQuery(sort)))
        order.push_back(asset->localIdentifier);
    // The rows were written before the upgrade, so an unchanged order shows that none was lost or
    // altered in its dates.
    EXPECT_EQ(order, expectedOrder(sort.key, sort.ascending, sort.mediaType));
    auto index = PhotoIndex::open(configuration.rootPath + "/Photos.sqlite");
    ASSERT_FALSE(index.isError());
    auto plan = index.value()->queryPlan(cameraRollQuery(sort));
    ASSERT_FALSE(plan.isError());
    EXPECT_EQ(plan->find("TEMP B-TREE"), std::string::npos) << *plan;
}

} // namespace

} // namespace tov::test
