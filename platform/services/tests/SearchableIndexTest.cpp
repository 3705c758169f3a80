/*
 * Checks the default searchable index by writing through its asynchronous calls and reading the
 * stored items back from its file. A helper turns each call into a blocking one that returns the
 * error, if there was one, and another lists the stored titles in order. The tests cover
 * replacement by identifier, refused work that must leave the contents alone, and recovery from an
 * index file that can't be read.
 */
#include "platform/services/SearchableIndex.h"

#include "ServicesTestSupport.h"
#include "platform/foundation/testing/TestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace tov;

namespace {

// Identifier and title vary and the rest is fixed, so two items can be compared field by field.
// The keywords include text outside ASCII to check that it survives the file. An empty identifier
// makes an item the index refuses.
SearchableItem item(const std::string& identifier, const std::string& title)
{
    SearchableItem item;
    item.uniqueIdentifier = identifier;
    item.domainIdentifier = "com.example.keywords";
    item.attributeSet.contentType = "public.data";
    item.attributeSet.title = title;
    item.attributeSet.contentDescription = "Compress photo,mp4,mov,file size";
    item.attributeSet.keywords = { "shrink", "mp4", "压缩" };
    return item;
}

// Runs an index call to its completion.
std::optional<Error> run(const std::function<void(SearchableIndex::Completion)>& call)
{
    // Kept apart from the result, because success is reported as an empty optional and would look
    // the same as no answer yet.
    bool done = false;
    std::optional<Error> result;
    call([&](std::optional<Error> error) {
        result = std::move(error);
        done = true;
    });
    // The completion writes to this function's locals, so the function has to stay here until it
    // has run.
    test::runMainUntil([&] { return done; });
    return result;
}

std::vector<std::string> storedTitles()
{
    auto items = SearchableIndex::defaultSearchableIndex()->storedItems();
    // Records the failure but carries on, and the list then comes back empty.
    EXPECT_FALSE(items.isError());
    std::vector<std::string> titles;
    for (const auto& entry : items.valueOr({}))
        titles.push_back(entry.attributeSet.title);
    return titles;
}

} // namespace

TEST(SearchableIndex, RegisteredItemsAreKeptInTheIndexFileAndReplacedByIdentifier)
{
    auto index = SearchableIndex::defaultSearchableIndex();
    EXPECT_TRUE(storedTitles().empty());
    // run() returns no value on success, so EXPECT_FALSE means that the call reported no error.
    EXPECT_FALSE(run([&](auto done) { index->indexSearchableItems({ item("app.keywords", "First"), item("other", "Other") }, done); }));
    EXPECT_FALSE(run([&](auto done) { index->indexSearchableItems({ item("app.keywords", "Skerrow") }, done); }));
    // The second "app.keywords" item takes the place of the first, and is found after "Other"
    // although that identifier was registered first.
    EXPECT_EQ(storedTitles(), (std::vector<std::string> { "Other", "Skerrow" }));

    auto items = index->storedItems().releaseValue();
    EXPECT_EQ(items[1].uniqueIdentifier, "app.keywords");
    EXPECT_EQ(items[1].attributeSet.keywords, item("x", "y").attributeSet.keywords);
    EXPECT_EQ(items[1].domainIdentifier, "com.example.keywords");

    EXPECT_FALSE(run([&](auto done) { index->deleteSearchableItemsWithIdentifiers({ "other" }, done); }));
    EXPECT_EQ(storedTitles(), (std::vector<std::string> { "Skerrow" }));
}

TEST(SearchableIndex, RefusedWorkChangesNothing)
{
    auto index = SearchableIndex::defaultSearchableIndex();
    run([&](auto done) { index->indexSearchableItems({ item("kept", "Kept") }, done); });

    // One good item beside a bad one. The whole batch must be refused, so "New" must be missing
    // from the list checked at the end.
    auto invalid = run([&](auto done) { index->indexSearchableItems({ item("new", "New"), item("", "No identifier") }, done); });
    ASSERT_TRUE(invalid);
    EXPECT_EQ(invalid->code, static_cast<int64_t>(SearchIndexErrorCode::InvalidItem));

    test::setDeviceSettings({ { "search_index_available", "false" } });
    EXPECT_FALSE(SearchableIndex::isIndexingAvailable());
    auto unavailable = run([&](auto done) { index->deleteAllSearchableItems(done); });
    ASSERT_TRUE(unavailable);
    EXPECT_EQ(unavailable->code, static_cast<int64_t>(SearchIndexErrorCode::Unavailable));
    // Reading still works while indexing is switched off, and this one check covers both refusals.
    EXPECT_EQ(storedTitles(), (std::vector<std::string> { "Kept" }));
}

TEST(SearchableIndex, AnUnreadableIndexIsSetAsideAndRebuilt)
{
    auto index = SearchableIndex::defaultSearchableIndex();
    // Nothing has been indexed yet, so the folder may not exist, and an ofstream does not create
    // folders.
    std::filesystem::create_directories(index->indexFile().parent_path());
    std::ofstream(index->indexFile()) << "{ not json";
    EXPECT_TRUE(index->storedItems().isError());
    // Reading reports the broken file and leaves it there; it is the next write that moves it
    // aside and starts a new index.
    EXPECT_FALSE(run([&](auto done) { index->indexSearchableItems({ item("a", "A") }, done); }));
    EXPECT_EQ(storedTitles(), (std::vector<std::string> { "A" }));
    EXPECT_TRUE(std::filesystem::exists(index->indexFile().string() + ".unreadable"));

    // A second broken index, this one nested far too deeply to read, is kept beside
    // the first rather than over it.
    std::ofstream(index->indexFile()) << "{\"items\": " << std::string(30000, '[') << std::string(30000, ']') << "}";
    EXPECT_TRUE(index->storedItems().isError());
    EXPECT_FALSE(run([&](auto done) { index->indexSearchableItems({ item("b", "B") }, done); }));
    EXPECT_EQ(storedTitles(), (std::vector<std::string> { "B" }));
    std::ifstream first(index->indexFile().string() + ".unreadable");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), "{ not json");
    // The two runs of 30000 brackets plus 11 characters around them, ten before and one after:
    // 60011 bytes, so the file was kept whole.
    EXPECT_EQ(std::filesystem::file_size(index->indexFile().string() + ".unreadable-2"), 30000u * 2 + 11);
}
