// Where entry names land, and which names and link targets lead out.

#include "library/archives/ZKOSArchiveEntryPaths.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

using Components = std::optional<std::vector<std::string>>;

}

TEST(ZKOSArchiveEntryPaths, NamesThatLeadOutResolveToNothingAndOthersToTheirComponents)
{
    struct Case {
        std::string name;
        // No value means the name is refused. An empty list is a different answer: the name is
        // accepted but stands for the base folder itself.
        Components expected;
    };
    const Case cases[] = {
        { "a.txt", std::vector<std::string> { "a.txt" } },
        { "dir/sub/a.txt", std::vector<std::string> { "dir", "sub", "a.txt" } },
        { "./dir//a.txt", std::vector<std::string> { "dir", "a.txt" } },
        { "dir/", std::vector<std::string> { "dir" } },
        { ".", std::vector<std::string> {} },
        { "./", std::vector<std::string> {} },
        { "", std::nullopt },
        { "/etc/passwd", std::nullopt },
        { "../evil.txt", std::nullopt },
        { "dir/../../evil.txt", std::nullopt },
        // A ".." that would stay inside is refused all the same: it is never needed.
        { "dir/../a.txt", std::nullopt },
        { "dir/..", std::nullopt },
        { "a\0b"s, std::nullopt },
        { "..a/b..", std::vector<std::string> { "..a", "b.." } },
    };
    // No base is pushed, so the results hold just the name's own components, without "." and empty
    // ones.
    ZKOSArchiveEntryPaths paths;
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(paths.resolve(item.name), item.expected);
    }
}

TEST(ZKOSArchiveEntryPaths, OnlyLinkTargetsThatLeadDownAreSafe)
{
    struct Case {
        std::string target;
        bool unsafe;
    };
    // Targets are judged by their text, with no file system involved. Any ".." is refused, even in
    // "inner/..", and so is a target with nothing left once the dots are dropped, like "././/.".
    // The last two rows fix the length limit: 4096 characters pass, 4097 don't.
    const Case cases[] = {
        { "real.txt", false },
        { "inner/real.txt", false },
        { "./inner", false },
        { "..a", false },
        { "", true },
        { "/usr", true },
        { "../x", true },
        { "inner/../../x", true },
        { "inner/..", true },
        { ".", true },
        { "./", true },
        { "././/.", true },
        { std::string(4097, 'a'), true },
        { std::string(4096, 'a'), false },
    };
    for (const auto& item : cases) {
        // Cut to 40 characters so the two long targets don't flood a failure message.
        SCOPED_TRACE(item.target.substr(0, 40));
        EXPECT_EQ(ZKOSArchiveEntryPaths::isUnsafeLinkTarget(item.target), item.unsafe);
    }
}

TEST(ZKOSArchiveEntryPaths, NestedNamesStayBelowTheirBaseAndFollowRenamedFolders)
{
    ZKOSArchiveEntryPaths paths;
    paths.pushBase("./out//n1/");
    // Depth counts pushed bases, not folders: "./out//n1/" has two components but is one base.
    EXPECT_EQ(paths.depth(), 1u);
    EXPECT_EQ(paths.resolve("a.txt"), (Components { { "out", "n1", "a.txt" } }));
    // The base itself is no entry to make, and nothing climbs out of it.
    EXPECT_EQ(paths.resolve("./"), (Components { std::vector<std::string> {} }));
    EXPECT_EQ(paths.resolve("../a.txt"), std::nullopt);

    // A rename is noted under the full path from the top, base included, with just the new last
    // component beside it. Lookups compare whole components, which is why docsx below is left
    // alone.
    paths.noteRenamed({ "out", "n1", "docs" }, "docs(1)");
    EXPECT_EQ(paths.resolve("docs/x.txt"), (Components { { "out", "n1", "docs(1)", "x.txt" } }));
    EXPECT_EQ(paths.resolve("docs"), (Components { { "out", "n1", "docs(1)" } }));
    EXPECT_EQ(paths.resolve("docsx/x.txt"), (Components { { "out", "n1", "docsx", "x.txt" } }));

    // A deeper archive has renames of its own; the outer ones come back with it.
    paths.pushBase("out/n1/docs(1)/n2");
    EXPECT_EQ(paths.depth(), 2u);
    // This docs sits below n2, so its full path differs from the one noted above and it keeps its
    // name.
    EXPECT_EQ(paths.resolve("docs/y.txt"), (Components { { "out", "n1", "docs(1)", "n2", "docs", "y.txt" } }));
    paths.popBase();
    EXPECT_EQ(paths.resolve("docs/x.txt"), (Components { { "out", "n1", "docs(1)", "x.txt" } }));
    paths.popBase();
    // One pop more than there were pushes: with no base left it does nothing, and depth stays 0.
    paths.popBase();
    EXPECT_EQ(paths.depth(), 0u);
    EXPECT_EQ(paths.resolve("docs/x.txt"), (Components { { "docs", "x.txt" } }));
}
