// A finished staged tree moved into a folder that already holds entries.

#include "library/archives/ZKOSArchiveFolderMerge.h"

#include "ArchiveTestSupport.h"
#include "library/archives/ZKOSArchiveScopedFd.h"

#include <fcntl.h>
#include <gtest/gtest.h>

using namespace archive_test;

namespace {

struct Node {
    enum class Kind { File,
        Folder,
        Link };
    std::string path;
    Kind kind { Kind::File };
    // A file's content or a link's target.
    std::string text;
};

Node aFile(std::string path, std::string content) { return { std::move(path), Node::Kind::File, std::move(content) }; }
Node aFolder(std::string path) { return { std::move(path), Node::Kind::Folder, {} }; }
Node aLink(std::string path, std::string target) { return { std::move(path), Node::Kind::Link, std::move(target) }; }

void make(const fs::path& root, const std::vector<Node>& nodes)
{
    fs::create_directories(root);
    for (const auto& node : nodes) {
        fs::path path = root / node.path;
        fs::create_directories(path.parent_path());
        if (node.kind == Node::Kind::File)
            writeFile(path, node.text);
        else if (node.kind == Node::Kind::Folder)
            fs::create_directories(path);
        else
            fs::create_symlink(node.text, path);
    }
}

struct Merged {
    tov::ErrorOr<void> result;
    std::vector<std::string> skipped;
};

Merged merge(const fs::path& staged, const fs::path& destination, bool overwrite, const std::vector<std::string>& ignored = {})
{
    ZKOSArchiveScopedFd stagedFd(::open(staged.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ZKOSArchiveScopedFd destinationFd(::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    EXPECT_GE(stagedFd.get(), 0);
    EXPECT_GE(destinationFd.get(), 0);
    std::vector<std::string> skipped;
    ZKOSArchiveFolderMerge merge(stagedFd.get(), destinationFd.get(), destination.string(), overwrite,
        { [](int err, const std::string& path) { return tov::Error::fromErrno(err, path); },
            [&](std::string_view name, std::string_view) { skipped.emplace_back(name); },
            [](const std::string&) {} });
    for (const auto& name : ignored)
        merge.ignoreTopLevelName(name);
    auto result = merge.run();
    return { std::move(result), std::move(skipped) };
}

}

TEST(ZKOSArchiveFolderMerge, EachEntryLandsWhereTheRulesSayAndNothingIsWrittenThroughALink)
{
    struct Case {
        std::string label;
        std::vector<Node> present;
        std::vector<Node> staged;
        bool overwrite { true };
        std::map<std::string, std::string> expected;
        std::vector<std::string> skipped {};
        // What the staged tree holds afterwards (what gave way goes there).
        std::map<std::string, std::string> leftStaged {};
    };
    const std::vector<Case> cases = {
        { "new names move in whole",
            { aFile("keep.txt", "keep") },
            { aFile("a.txt", "a"), aFile("tree/sub/b.txt", "b") },
            true,
            { { "keep.txt", "file keep" }, { "a.txt", "file a" }, { "tree", "folder" }, { "tree/sub", "folder" }, { "tree/sub/b.txt", "file b" } } },
        { "a folder there takes the entries below it",
            { aFile("docs/old.txt", "old") },
            { aFile("docs/new.txt", "new") },
            true,
            { { "docs", "folder" }, { "docs/old.txt", "file old" }, { "docs/new.txt", "file new" } },
            {},
            { { "docs", "folder" } } },
        { "a file there gives way when overwriting",
            { aFile("a.txt", "old") },
            { aFile("a.txt", "new") },
            true,
            { { "a.txt", "file new" } },
            {},
            { { "a.txt", "file old" } } },
        { "a file there stays when not overwriting",
            { aFile("a.txt", "old") },
            { aFile("a.txt", "new") },
            false,
            { { "a.txt", "file old" } },
            {},
            { { "a.txt", "file new" } } },
        { "a folder there is never replaced by a file",
            { aFile("a/inside.txt", "in") },
            { aFile("a", "file") },
            true,
            { { "a", "folder" }, { "a/inside.txt", "file in" } },
            {},
            { { "a", "file file" } } },
        { "a link there gives way itself, its target untouched",
            { aFile("target.txt", "target"), aLink("a.txt", "target.txt") },
            { aFile("a.txt", "new") },
            true,
            { { "target.txt", "file target" }, { "a.txt", "file new" } },
            {},
            { { "a.txt", "link target.txt" } } },
        { "a link where the tree has a folder is never entered",
            { aFolder("elsewhere"), aLink("docs", "elsewhere") },
            { aFile("docs/a.txt", "a"), aFile("docs/deep/b.txt", "b"), aFolder("docs/empty"), aFile("ok.txt", "ok") },
            true,
            { { "elsewhere", "folder" }, { "docs", "link elsewhere" }, { "ok.txt", "file ok" } },
            { "docs/a.txt", "docs/deep/b.txt", "docs/empty" },
            { { "docs", "folder" }, { "docs/a.txt", "file a" }, { "docs/deep", "folder" }, { "docs/deep/b.txt", "file b" }, { "docs/empty", "folder" } } },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        fs::path work = workFolder("folder-merge");
        make(work / "destination", item.present);
        make(work / "staged", item.staged);
        auto merged = merge(work / "staged", work / "destination", item.overwrite);
        ASSERT_FALSE(merged.result.isError());
        EXPECT_EQ(contents(work / "destination"), item.expected);
        EXPECT_EQ(merged.skipped, item.skipped);
        EXPECT_EQ(contents(work / "staged"), item.leftStaged);
    }
}

TEST(ZKOSArchiveFolderMerge, TheStagedTreesOwnMarkerNeverMovesIn)
{
    fs::path work = workFolder("folder-merge-marker");
    make(work / "destination", {});
    make(work / "staged", { aFile(".marker", ""), aFile("sub/.marker", "deeper"), aFile("a.txt", "a") });
    auto merged = merge(work / "staged", work / "destination", true, { ".marker" });
    ASSERT_FALSE(merged.result.isError());
    // Only at the top: a name deeper down is an entry like any other.
    EXPECT_EQ(contents(work / "destination"), (std::map<std::string, std::string> { { "a.txt", "file a" }, { "sub", "folder" }, { "sub/.marker", "file deeper" } }));
    EXPECT_EQ(contents(work / "staged"), (std::map<std::string, std::string> { { ".marker", "file " } }));
}
