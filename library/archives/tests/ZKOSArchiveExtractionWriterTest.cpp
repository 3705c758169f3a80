// Hostile archives, the same rows in zip and in tar, extracted through the adaptors.

#include "library/archives/ZKOSArchiveExtractionWriter.h"

#include "ArchiveTestSupport.h"
#include "library/archives/ZKOSArchiveEorsGenerator.h"
#include "library/archives/ZKOSArchiveErrors.h"
#include "library/archives/ZKOSArchiveExtractionLimits.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

using namespace archive_test;

namespace {

enum class Format { Zip,
    Tar };

struct Row {
    std::string label;
    std::vector<Entry> entries;
    // Names reported as skipped (either format), and per format where they differ.
    std::vector<std::string> skipped;
    // Regular files that must exist afterwards, with their mode when not 0.
    std::vector<std::pair<std::string, uint32_t>> files;
    std::vector<std::string> absent;
    int64_t errorCode { 0 };
    ZKOSArchiveExtractionLimits limits {};
    bool zipOnly { false };
    bool tarOnly { false };
};

std::vector<Row> rows(const fs::path& sentinel)
{
    ZKOSArchiveExtractionLimits smallBytes;
    smallBytes.maxBytes = 1 << 20;
    ZKOSArchiveExtractionLimits fewEntries;
    fewEntries.maxEntries = 100;
    ZKOSArchiveExtractionLimits noSpace;
    noSpace.freeSpaceReserve = UINT64_MAX / 2;
    std::vector<Entry> manyEntries;
    for (int i = 0; i < 101; ++i)
        manyEntries.push_back(Entry::file("many/" + std::to_string(i) + ".txt", "x"));

    return {
        { "dot-dot name", { Entry::file("../evil.txt", "evil"), Entry::file("safe.txt", "safe") }, { "../evil.txt" }, { { "safe.txt", 0 } }, {} },
        { "absolute names", { Entry::file("/etc/x", "evil"), Entry::file((sentinel / "planted.txt").string(), "evil"), Entry::file("safe.txt", "safe") }, { "/etc/x", (sentinel / "planted.txt").string() }, { { "safe.txt", 0 } }, { "etc" } },
        { "links leading out", { Entry::symlink("usr", "/usr"), Entry::symlink("up", "../x"), Entry::symlink("self", "."), Entry::file("real.txt", "real"), Entry::symlink("down", "real.txt") }, { "usr", "up", "self" }, { { "real.txt", 0 } }, { "usr", "up", "self" } },
        { "writing through a link", { Entry::folder("inner/"), Entry::symlink("down", "inner"), Entry::file("down/x.txt", "through"), Entry::file("escape/pwned.txt", "out"), Entry::file("inner/ok.txt", "ok") }, { "down/x.txt", "escape/pwned.txt" }, { { "inner/ok.txt", 0 } }, { "inner/x.txt" } },
        { "hard links", { Entry::file("safe.txt", "shared"), Entry::hardLink("pw", "/etc/passwd"), Entry::hardLink("copy.txt", "safe.txt"), Entry::hardLink("later", "not-yet.txt"), Entry::file("not-yet.txt", "n") }, { "pw", "later" }, { { "copy.txt", 0 }, { "safe.txt", 0 } }, { "pw", "later" }, 0, {}, false, true },
        { "set-id modes", { Entry::file("suid", "s", 04755), Entry::file("sgid", "g", 02750), Entry::folder("sticky/", 01777) }, {}, { { "suid", 0755 }, { "sgid", 0750 } }, {} },
        { "zip nested 6 deep", { Entry::file("n1.zip", nestedZipBytes(6, "deep.txt")) }, {}, { { "n4.zip", 0 } }, { "n1.zip", "n2.zip", "n3.zip", "n5.zip", "deep.txt" }, 0, {}, true },
        { "zip nested 6 deep (tar keeps it)", { Entry::file("n1.zip", nestedZipBytes(6, "deep.txt")) }, {}, { { "n1.zip", 0 } }, { "n2.zip" }, 0, {}, false, true },
        { "10 MB zero bomb", { Entry::file("zeros.bin", std::string(10 << 20, '\0')) }, {}, {}, {}, kZKOSArchiveErrorLimitsExceeded, smallBytes },
        { "101 entries", manyEntries, {}, {}, {}, kZKOSArchiveErrorLimitsExceeded, fewEntries },
        { "no free space", { Entry::file("a.txt", "a") }, {}, {}, {}, kZKOSArchiveErrorLimitsExceeded, noSpace },
    };
}

std::map<std::string, std::string> without(std::map<std::string, std::string> tree, const std::string& prefix)
{
    std::erase_if(tree, [&](auto& entry) { return entry.first == prefix || entry.first.starts_with(prefix + "/"); });
    return tree;
}

class HostileArchives : public ::testing::TestWithParam<Format> {
protected:
    void TearDown() override { ZKOSArchiveExtractionLimits::reset(); }
};

}

TEST_P(HostileArchives, UnsafeEntriesAreSkippedAndNamedAndTheBoundsEndTheRun)
{
    const Format format = GetParam();
    const bool etcXExisted = fs::exists(fs::symlink_status("/etc/x"));
    fs::path probe = workFolder("probe");
    int index = 0;
    for (const Row& row : rows(probe / "sentinel")) {
        if ((row.zipOnly && format != Format::Zip) || (row.tarOnly && format != Format::Tar))
            continue;
        SCOPED_TRACE(row.label);
        fs::path work = workFolder("hostile-" + std::to_string(index++));
        fs::path sentinel = work / "sentinel";
        fs::path destination = work / "dest";
        writeFile(sentinel / "keep.txt", "untouched");
        writeFile(destination / "existing.txt", "was here");
        fs::create_directory_symlink(sentinel, destination / "escape");
        // The rows name the probe's sentinel; point them at this one.
        std::vector<Entry> entries = row.entries;
        std::vector<std::string> skipped = row.skipped;
        auto retarget = [&](std::string& name) {
            if (name.starts_with(probe.string()))
                name = (sentinel / fs::path(name).filename()).string();
        };
        for (auto& entry : entries)
            retarget(entry.name);
        for (auto& name : skipped)
            retarget(name);

        fs::path archive = work / (format == Format::Zip ? "a.zip" : "a.tar");
        if (format == Format::Zip) {
            makeZip(archive, entries);
        } else {
            makeLibarchive(archive, LibarchiveFormat::Tar, entries);
        }
        const auto before = snapshot(work);

        ZKOSArchiveExtractionLimits::setCurrent(row.limits);
        auto adaptor = ZKOSArchiveEorsGenerator::createArchiveForCompressVideoPath(archive.string());
        tov::Error error;
        bool success = adaptor->decompressCompressVideoArchiveToDestFolderError(destination.string(), &error);
        ZKOSArchiveExtractionLimits::reset();

        EXPECT_EQ(without(snapshot(work), "dest"), without(before, "dest")) << "nothing appears beside the destination";
        EXPECT_EQ(readFile(sentinel / "keep.txt"), "untouched");
        if (!etcXExisted) {
            EXPECT_FALSE(fs::exists(fs::symlink_status("/etc/x")));
        }
        if (row.errorCode != 0) {
            EXPECT_FALSE(success);
            EXPECT_EQ(error.code, row.errorCode);
            EXPECT_TRUE(error.localizedDescription().starts_with(kZKOSArchiveLimitsExceededText)) << error.localizedDescription();
            EXPECT_EQ(snapshot(work), before) << "a failed run leaves the destination as it found it";
            continue;
        }
        ASSERT_TRUE(success) << error.toString();
        auto reported = adaptor->skippedEntries();
        EXPECT_EQ(std::multiset<std::string>(reported.begin(), reported.end()), std::multiset<std::string>(skipped.begin(), skipped.end()));
        EXPECT_EQ(readFile(destination / "existing.txt"), "was here");
        for (auto& [name, mode] : row.files) {
            struct stat status;
            ASSERT_EQ(lstat((destination / name).c_str(), &status), 0) << name;
            EXPECT_TRUE(S_ISREG(status.st_mode)) << name;
            if (mode != 0) {
                EXPECT_EQ(status.st_mode & 07777, mode) << name;
            }
        }
        for (auto& name : row.absent)
            EXPECT_FALSE(fs::exists(fs::symlink_status(destination / name))) << name;
        // No folder the archive made keeps a sticky or set-id bit, and safe links exist.
        for (auto& item : fs::recursive_directory_iterator(destination)) {
            struct stat status;
            lstat(item.path().c_str(), &status);
            EXPECT_EQ(status.st_mode & 07000, 0u) << item.path();
        }
        if (row.label == "links leading out") {
            EXPECT_EQ(fs::read_symlink(destination / "down"), "real.txt");
        }
        if (row.label == "hard links") {
            EXPECT_EQ(readFile(destination / "copy.txt"), "shared");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ZipAndTar, HostileArchives, ::testing::Values(Format::Zip, Format::Tar),
    [](const auto& info) { return info.param == Format::Zip ? std::string("Zip") : std::string("Tar"); });
