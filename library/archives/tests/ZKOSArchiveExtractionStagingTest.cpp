// Where a run writes before it is complete, and what commit and discard leave behind.

#include "library/archives/ZKOSArchiveExtractionStaging.h"

#include "ArchiveTestSupport.h"

#include <gtest/gtest.h>

using namespace archive_test;

namespace {

ZKOSArchiveFolderMerge::Hooks hooks(std::vector<std::string>& skipped)
{
    return { [](int err, const std::string& path) { return tov::Error::fromErrno(err, path); },
        [&](std::string_view name, std::string_view) { skipped.emplace_back(name); },
        [](const std::string&) {} };
}

}

TEST(ZKOSArchiveExtractionStaging, NothingShowsUnderTheDestinationUntilCommitAndDiscardLeavesWhatWasThere)
{
    struct Case {
        std::string label;
        // What the work folder holds before; the destination is work/out/dest.
        std::map<std::string, std::string> before;
        bool commit { true };
        std::map<std::string, std::string> after;
    };
    const std::vector<Case> cases = {
        { "a new destination and its parents, committed", {}, true,
            { { "out", "folder" }, { "out/dest", "folder" }, { "out/dest/new.txt", "file new" } } },
        { "a new destination, discarded with the parents it made", {}, false, {} },
        { "an existing destination, committed entry by entry", { { "out/dest/old.txt", "old" }, { "out/dest/new.txt", "replaced" } }, true,
            { { "out", "folder" }, { "out/dest", "folder" }, { "out/dest/old.txt", "file old" }, { "out/dest/new.txt", "file new" } } },
        { "an existing destination, discarded untouched", { { "out/dest/old.txt", "old" } }, false,
            { { "out", "folder" }, { "out/dest", "folder" }, { "out/dest/old.txt", "file old" } } },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        fs::path work = workFolder("extraction-staging");
        for (const auto& [path, content] : item.before)
            writeFile(work / path, content);
        auto before = contents(work);
        auto opened = ZKOSArchiveExtractionStaging::open((work / "out/dest/").string(), "TestDomain");
        ASSERT_FALSE(opened.isError());
        auto staging = std::move(opened.value());
        EXPECT_EQ(staging->intoExistingFolder(), !item.before.empty());

        // The staged folder is hidden, on the destination's file system, and written
        // through its descriptor without the destination changing.
        fs::path staged = staging->stagingPath();
        EXPECT_EQ(staged.filename().string().front(), '.');
        EXPECT_EQ(staged.parent_path(), item.before.empty() ? work / "out" : work / "out/dest");
        writeFile(staged / "new.txt", "new");
        auto during = contents(work);
        std::erase_if(during, [&](auto& entry) { return (work / entry.first).string().starts_with(staged.string()); });
        auto expectedDuring = before;
        expectedDuring["out"] = "folder";
        EXPECT_EQ(during, expectedDuring);
        EXPECT_EQ(fs::exists(work / "out/dest"), !item.before.empty());

        std::vector<std::string> skipped;
        if (item.commit)
            EXPECT_FALSE(staging->commit(true, hooks(skipped)).isError());
        else
            staging->discard();
        staging.reset();
        EXPECT_EQ(contents(work), item.after);
        EXPECT_TRUE(skipped.empty());
    }
}
