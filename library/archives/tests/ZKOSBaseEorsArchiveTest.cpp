/*
 * Drives archive adaptors the way a caller would, and checks what the base class answers when no
 * format stands behind it. The first test starts the callback form of decompression on a zip, a 7z
 * and an unreadable tar, lets go of each adaptor, and keeps the main loop turning until the
 * completion has set the result. The second asks the base and four generated adaptors the plain
 * questions about listing and passwords, with paths for which the test makes no archive.
 */
#include "library/archives/ZKOSBaseEorsArchive.h"

#include "ArchiveTestSupport.h"
#include "library/archives/ZKOSArchiveEorsGenerator.h"
#include "platform/foundation/testing/TestEnvironment.h"

#include <gtest/gtest.h>
#include <thread>

using namespace archive_test;

TEST(ZKOSBaseEorsArchive, TheBackgroundFormCompletesOnMainThoughTheCallerDropsTheAdaptor)
{
    fs::path work = workFolder("background");
    makeZip(work / "a.zip", { Entry::file("a.txt", "a") });
    makeLibarchive(work / "b.7z", LibarchiveFormat::SevenZip, { Entry::file("b.txt", "b") });
    writeFile(work / "broken.tar", "not a tar at all, just text that is long enough to be read");

    struct Case {
        const char* archive;
        bool success;
    };
    for (auto item : { Case { "a.zip", true }, Case { "b.7z", true }, Case { "broken.tar", false } }) {
        SCOPED_TRACE(item.archive);
        std::optional<bool> result;
        std::optional<tov::Error> reported;
        std::thread::id completedOn;
        std::weak_ptr<ZKOSBaseEorsArchive> watched;
        {
            // This is the test's one strong reference and it dies at the end of the block, so the
            // running work has to keep the adaptor alive by itself or the completion could not be
            // relied on to arrive.
            auto adaptor = ZKOSArchiveEorsGenerator::createArchiveForCompressVideoPath((work / item.archive).string());
            watched = adaptor;
            adaptor->decompressCompressVideoArchiveToDestFolderCompletion((work / (std::string(item.archive) + "-out")).string(),
                [&](bool success, const std::optional<tov::Error>& error) {
                    result = success;
                    reported = error;
                    completedOn = std::this_thread::get_id();
                });
        }
        ASSERT_TRUE(tov::test::runMainUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, item.success);
        EXPECT_EQ(reported.has_value(), !item.success);
        EXPECT_EQ(completedOn, std::this_thread::get_id());
        // The run's own reference may go only after the completion has returned, so expiry is
        // waited for separately instead of being checked at once.
        ASSERT_TRUE(tov::test::runMainUntil([&] { return watched.expired(); })) << "released once the completion ran";
    }
    EXPECT_EQ(readFile(work / "a.zip-out/a.txt"), "a");
    EXPECT_EQ(readFile(work / "b.7z-out/b.txt"), "b");
    EXPECT_FALSE(fs::exists(work / "broken.tar-out"));
}

TEST(ZKOSBaseEorsArchive, TheBaseAnswersAsNoFormatAndOnlyTheZipAdaptorAsksForPasswords)
{
    auto base = ZKOSBaseEorsArchive::create("/nowhere/a.zip");
    EXPECT_TRUE(base->canListFileItems());
    // The base says yes here while the four adaptors below must say no, so an adaptor that merely
    // inherited this answer would fail the later check.
    EXPECT_TRUE(base->isCompressVideoFilePasswordProtected());
    EXPECT_FALSE(base->listFileInfo(nullptr).has_value());
    EXPECT_FALSE(base->decompressCompressVideoArchiveToDestFolder("/nowhere/out"));

    struct Case {
        const char* path;
        bool canList;
    };
    for (auto item : { Case { "/d/a.rar", true }, Case { "/d/a.7z", true }, Case { "/d/a.tar", false }, Case { "/d/a.tgz", false } }) {
        SCOPED_TRACE(item.path);
        auto adaptor = ZKOSArchiveEorsGenerator::createArchiveForCompressVideoPath(item.path);
        EXPECT_EQ(adaptor->canListFileItems(), item.canList);
        EXPECT_FALSE(adaptor->listFileInfo(nullptr).has_value());
        EXPECT_FALSE(adaptor->isCompressVideoFilePasswordProtected());
        EXPECT_FALSE(adaptor->isCompressVideoFilePasswordValidate());
    }
}
