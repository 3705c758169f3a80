/*
 * Exercises the registry that remembers how a video asset was edited. Saves go in through static
 * calls that append a row per call, and lookups answer the edit type of the earliest row for that
 * exact identifier, or 0 when there is none. The tests also look behind the calls: at the table's
 * statement counter, at the database file through a separate SQLite connection, and at what
 * happens when the sandbox home changes.
 */
#include "compression/engine/ZKEditedVideoAsset.h"
#include "compression/engine/ZKEditedVideoAssetTable.h"
#include "platform/foundation/Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Each test runs on a device of its own (the test main's temporary home), so the
// registry starts empty.
uint64_t statementCount()
{
    // The failed expectation is recorded first and 0 returned after it, so value() is not called
    // on an error result.
    auto table = ZKEditedVideoAssetTable::shared();
    EXPECT_FALSE(table.isError());
    return table.isError() ? 0 : table.value()->statementCount();
}

} // namespace

TEST(ZKEditedVideoAsset, AnswersTheEditTypeOfTheFirstRowRecordedForAnIdentifier)
{
    // The same identifier is saved as compressed (2) and then as split (3); the lookup below must
    // still answer 2.
    ZKEditedVideoAsset::addCompressedVideoForId("A1/L0/001");
    ZKEditedVideoAsset::addSplitVideoForId("A1/L0/001");
    ZKEditedVideoAsset::addSplitVideoForId("B2/L0/001");
    // Quotes and SQL text have to be stored as plain data. The C3 rows saved after it can be found
    // only if the table is still there.
    ZKEditedVideoAsset::addCompressedVideoForId("it's \"quoted\"; DROP TABLE ZKEditedVideoAsset; --");
    ZKEditedVideoAsset::addCompressedVideoForId("C3/L0/001");
    ZKEditedVideoAsset::addCompressedVideoForId("C3/L0/001");

    struct Case {
        std::string id;
        int64_t editType;
    } cases[] = {
        { "A1/L0/001", 2 },
        { "B2/L0/001", 3 },
        { "it's \"quoted\"; DROP TABLE ZKEditedVideoAsset; --", 2 },
        { "C3/L0/001", 2 },
        { "never-recorded", 0 },
        { "A1/L0/00", 0 },
        { "%", 0 },
        { "", 0 },
    };
    // "A1/L0/00" is a prefix of a stored identifier and "%" is a LIKE wildcard; both answer 0, so
    // the match must be whole and literal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ZKEditedVideoAsset::editTypeForVideoAssetId(c.id), c.editType);
    }
}

TEST(ZKEditedVideoAsset, AnEmptyIdentifierIsAnsweredWithoutAQuery)
{
    ZKEditedVideoAsset::addCompressedVideoForId("A1/L0/001");
    // Taken after the save, so that the differences below count lookups alone.
    uint64_t before = statementCount();
    EXPECT_EQ(ZKEditedVideoAsset::editTypeForVideoAssetId(""), 0);
    EXPECT_EQ(statementCount(), before);
    EXPECT_EQ(ZKEditedVideoAsset::editTypeForVideoAssetId("A1/L0/001"), 2);
    // Shows that the counter does move by one for a real lookup; without this, the unchanged count
    // above would prove nothing.
    EXPECT_EQ(statementCount(), before + 1);
}

TEST(ZKEditedVideoAsset, EverySaveAddsARowKeptInTheDevicesLibraryWithAnIndexOnAssetId)
{
    ZKEditedVideoAsset::addCompressedVideoForId("A1/L0/001");
    ZKEditedVideoAsset::addCompressedVideoForId("A1/L0/001");

    auto path = tov::Sandbox::current()->libraryDirectory() / ZKEditedVideoAssetTable::kDatabaseFileName;
    ASSERT_TRUE(std::filesystem::exists(path));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Returns the first column of the first row as text, or an empty string when the statement
    // fails or has no row. count(*) yields one non-null value, so the text pointer is valid for
    // the queries below.
    auto single = [db](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        std::string answer;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return answer;
    };
    EXPECT_EQ(single("SELECT count(*) FROM ZKEditedVideoAsset WHERE assetId = 'A1/L0/001' AND editType = 2"), "2");
    EXPECT_EQ(single("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'ZKEditedVideoAsset' AND sql LIKE '%(assetId)%'"), "1");
    sqlite3_close(db);

    // Another device sees none of these rows; back on this one they are still there.
    auto home = tov::Sandbox::current()->home();
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
    char pattern[] = "/tmp/tov-registry-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    tov::Sandbox::setHome(pattern);
    EXPECT_EQ(ZKEditedVideoAsset::editTypeForVideoAssetId("A1/L0/001"), 0);
    // The old home is put back before the temporary one is deleted, so the sandbox does not point
    // at a removed folder.
    tov::Sandbox::setHome(home);
    EXPECT_EQ(ZKEditedVideoAsset::editTypeForVideoAssetId("A1/L0/001"), 2);
    std::filesystem::remove_all(pattern);
}
