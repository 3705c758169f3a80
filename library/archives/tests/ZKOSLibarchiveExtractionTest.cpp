// The formats read through libarchive (7z, tar, gzip, RAR4) and the volume sets, through
// the adaptors the generator makes.

#include "library/archives/ZKOSLibarchiveExtraction.h"

#include "ArchiveTestSupport.h"
#include "library/archives/ZKOSArchiveEorsGenerator.h"
#include "library/archives/ZKOSArchiveErrors.h"
#include "library/archives/ZKOSTarGzipEorsArchive.h"

#include <gtest/gtest.h>

using namespace archive_test;

namespace {

// One tree that covers the cases an extractor can get wrong: a folder with its own entry, an empty
// folder, a file in "album/sub/", which has no folder entry, and a file at the top. The 70000
// bytes of noise keep the archive big, since splitAlbum cuts at 20000 bytes and wants three
// volumes or more.
const std::vector<Entry> album()
{
    return {
        Entry::folder("album/"),
        Entry::file("album/a.jpg", "first photo"),
        Entry::folder("album/empty/"),
        Entry::file("album/sub/b.jpg", noise(70000)),
        Entry::file("notes.txt", "notes"),
    };
}

// Compares the extracted tree with album(), so the two must change together. The noise is
// generated again here, which works only because the same length gives the same bytes on each
// call.
void expectAlbum(const fs::path& destination)
{
    EXPECT_EQ(readFile(destination / "album/a.jpg"), "first photo");
    EXPECT_EQ(readFile(destination / "album/sub/b.jpg"), noise(70000));
    EXPECT_TRUE(fs::is_directory(destination / "album/empty"));
    EXPECT_EQ(readFile(destination / "notes.txt"), "notes");
}

using Outcome = Extraction;

void writeVolumes(const std::vector<std::string>& volumes, const std::vector<fs::path>& paths)
{
    // Volumes and paths pair up by index, so a differing count would run past the end of the paths
    // or leave some unwritten. A failed ASSERT returns from this helper only; the calling test
    // goes on.
    ASSERT_EQ(volumes.size(), paths.size());
    for (size_t i = 0; i < volumes.size(); ++i)
        writeFile(paths[i], volumes[i]);
}

// The album as a 7z "set.7z.001"... and a zip "set.zip.01"..., three volumes or more each.
std::pair<std::vector<fs::path>, std::vector<fs::path>> splitAlbum(const fs::path& work)
{
    makeLibarchive(work / "whole.7z", LibarchiveFormat::SevenZip, album());
    makeZip(work / "whole.zip", album());
    auto sevenParts = splitInto(readFile(work / "whole.7z"), work / "set.7z", 20000);
    // The last argument gives the zip volumes two-digit suffixes, as in "set.zip.01", where the 7z
    // set has three digits, as in "set.7z.001".
    auto zipParts = splitInto(readFile(work / "whole.zip"), work / "set.zip", 20000, 2);
    // EXPECT is used because ASSERT needs a function that returns void. Three volumes are the
    // least that give a first, a middle and a last one, which AMissingVolumeIsNamed relies on when
    // it removes sevenParts[1] and opens the last.
    EXPECT_GE(sevenParts.size(), 3u);
    EXPECT_GE(zipParts.size(), 3u);
    return { sevenParts, zipParts };
}

}

TEST(ZKOSLibarchiveExtraction, SevenZipTarAndTarGzipExtractWithTheirFolders)
{
    fs::path work = workFolder("formats");
    struct Case {
        const char* name;
        LibarchiveFormat format;
    };
    // "a.tgz" and "a.tar.gz" hold the same format and differ in name alone, so both spellings of
    // the extension are covered.
    for (auto item : { Case { "a.7z", LibarchiveFormat::SevenZip }, Case { "a.tar", LibarchiveFormat::Tar }, Case { "a.tgz", LibarchiveFormat::TarGzip },
             Case { "a.tar.gz", LibarchiveFormat::TarGzip } }) {
        SCOPED_TRACE(item.name);
        makeLibarchive(work / item.name, item.format, album());
        // The "-out" ending also keeps the destination from ending in ".tar", which would bring in
        // the renaming that the next test checks.
        fs::path destination = work / (std::string(item.name) + "-out");
        auto outcome = extractWithAdaptor(work / item.name, destination);
        ASSERT_TRUE(outcome.success) << outcome.error.toString();
        expectAlbum(destination);
    }
}

TEST(ZKOSLibarchiveExtraction, AGzipLandsWithoutItsTarExtensionUnlessThatFolderExists)
{
    fs::path work = workFolder("gzip");
    makeLibarchive(work / "photos.tar.gz", LibarchiveFormat::TarGzip, album());
    // The destination given is the archive's name without ".gz". The adaptor takes off ".tar" as
    // well, so the album lands in "photos" and "photos.tar" is not created.
    auto outcome = extractWithAdaptor(work / "photos.tar.gz", work / "photos.tar");
    ASSERT_TRUE(outcome.success) << outcome.error.toString();
    expectAlbum(work / "photos");
    EXPECT_FALSE(fs::exists(work / "photos.tar"));

    // "photos" exists now: nothing merges into it, the given destination is kept.
    outcome = extractWithAdaptor(work / "photos.tar.gz", work / "photos.tar");
    ASSERT_TRUE(outcome.success) << outcome.error.toString();
    expectAlbum(work / "photos.tar");

    // Neither folder exists here, so only the spelling decides: the match is case-sensitive,
    // "other.TAR" stays as it is and "other.tar" becomes "other".
    EXPECT_EQ(ZKOSTarGzipEorsArchive::gzipDestinationForDestFolder((work / "other.TAR").string()), (work / "other.TAR").string());
    EXPECT_EQ(ZKOSTarGzipEorsArchive::gzipDestinationForDestFolder((work / "other.tar").string()), (work / "other").string());

    // A gzip with no tar inside gives a single file, named after the archive without its ".gz".
    makeGzip(work / "notes.txt.gz", "just one file");
    outcome = extractWithAdaptor(work / "notes.txt.gz", work / "plain");
    ASSERT_TRUE(outcome.success) << outcome.error.toString();
    EXPECT_EQ(readFile(work / "plain/notes.txt"), "just one file");
    // The distance between the two iterators is the number of entries in the folder, so a stray
    // second file would fail the test.
    EXPECT_EQ(std::distance(fs::directory_iterator(work / "plain"), fs::directory_iterator()), 1);
}

TEST(ZKOSLibarchiveExtraction, SplitSevenZipAndZipExtractFromAnyVolume)
{
    fs::path work = workFolder("split");
    auto [sevenParts, zipParts] = splitAlbum(work);
    for (auto& parts : { sevenParts, zipParts }) {
        // Opening the last volume shows that the adaptor finds its way back to the first one
        // instead of starting to read at the volume it was given.
        for (auto& volume : { parts.front(), parts.back() }) {
            SCOPED_TRACE(volume.filename().string());
            // The destination carries the volume's name, so each run gets a folder of its own and
            // files from an earlier run cannot make a later one pass.
            fs::path destination = work / ("from-" + volume.filename().string());
            auto outcome = extractWithAdaptor(volume, destination);
            ASSERT_TRUE(outcome.success) << outcome.error.toString();
            expectAlbum(destination);
        }
    }
}

TEST(ZKOSLibarchiveExtraction, AMissingVolumeIsNamed)
{
    fs::path work = workFolder("missing");
    auto [sevenParts, zipParts] = splitAlbum(work);
    // 5000 bytes cut at 2000 give volumes holding 2000, 2000 and 1000 bytes of the file, hence the
    // three checked below.
    auto rarParts = makeRar4({ { "big.bin", std::string(5000, 'r') } }, 2000);
    ASSERT_EQ(rarParts.size(), 3u);
    writeVolumes(rarParts, { work / "r.part1.rar", work / "r.part2.rar", work / "r.part3.rar" });

    struct Case {
        fs::path remove;
        fs::path open;
        std::string missing;
    };
    // Each case opens a volume that is still there and expects the name of the one taken away: a
    // gap in the middle, a lost first volume or a lost last one. The names of the last 7z and zip
    // volumes are read from their paths, because the number of volumes depends on how well the
    // album compresses.
    const Case cases[] = {
        { sevenParts[1], sevenParts.back(), "set.7z.002" },
        { sevenParts.back(), sevenParts.front(), sevenParts.back().filename().string() },
        { zipParts.front(), zipParts[1], "set.zip.01" },
        { zipParts.back(), zipParts.front(), zipParts.back().filename().string() },
        { work / "r.part2.rar", work / "r.part3.rar", "r.part2.rar" },
        { work / "r.part3.rar", work / "r.part1.rar", "r.part3.rar" },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.remove.filename().string());
        fs::path aside = item.remove.string() + ".aside";
        // The volume is set aside and put back straight after the run, before the expectations, so
        // the next case starts with a whole set.
        fs::rename(item.remove, aside);
        auto outcome = extractWithAdaptor(item.open, work / "out");
        fs::rename(aside, item.remove);
        EXPECT_FALSE(outcome.success);
        EXPECT_EQ(outcome.error.code, kZKOSArchiveErrorMissingVolume);
        EXPECT_EQ(outcome.error.localizedDescription(), "missing volume \"" + item.missing + "\"");
        // The cases share the one "out" folder, so anything a failed run left there would show up
        // here.
        EXPECT_FALSE(fs::exists(work / "out"));
    }
}

TEST(ZKOSLibarchiveExtraction, Rar4ExtractsSingleAndInBothVolumeNamings)
{
    fs::path work = workFolder("rar");
    const std::vector<RarEntry> entries = {
        { "docs", {}, true },
        { "docs/readme.txt", "read me" },
        { "big.bin", std::string(5000, 'r') + "end" },
    };
    writeVolumes(makeRar4(entries), { work / "single.rar" });
    // The flag picks the naming: true for "new.part1.rar", "new.part2.rar" and so on, false for
    // "old.rar" followed by "old.r00" and "old.r01". In the second scheme the first volume is the
    // one ending in ".rar".
    writeVolumes(makeRar4(entries, 2000, true), { work / "new.part1.rar", work / "new.part2.rar", work / "new.part3.rar" });
    writeVolumes(makeRar4(entries, 2000, false), { work / "old.rar", work / "old.r00", work / "old.r01" });
    for (auto& archive : { work / "single.rar", work / "new.part1.rar", work / "new.part2.rar", work / "old.rar" }) {
        SCOPED_TRACE(archive.filename().string());
        auto adaptor = ZKOSArchiveEorsGenerator::createArchiveForCompressVideoPath(archive.string());
        EXPECT_FALSE(adaptor->isCompressVideoFilePasswordProtected());
        fs::path destination = work / ("out-" + archive.filename().string());
        auto outcome = extractWithAdaptor(archive, destination);
        ASSERT_TRUE(outcome.success) << outcome.error.toString();
        EXPECT_EQ(readFile(destination / "docs/readme.txt"), "read me");
        EXPECT_EQ(readFile(destination / "big.bin"), std::string(5000, 'r') + "end");
    }
}

TEST(ZKOSLibarchiveExtraction, AnEncryptedRarEntryIsUnsupportedAndLeavesNothing)
{
    fs::path work = workFolder("rar-encrypted");
    // The readable entry comes first, so a run that writes "open.txt" before it meets the locked
    // one has to take it away again. The password passed below must make no difference.
    writeVolumes(makeRar4({ { "open.txt", "open" }, { "locked.txt", "locked", false, true } }), { work / "locked.rar" });
    auto adaptor = ZKOSArchiveEorsGenerator::createArchiveForCompressVideoPath((work / "locked.rar").string());
    EXPECT_FALSE(adaptor->isCompressVideoFilePasswordProtected()) << "no password could be used";
    auto outcome = extractWithAdaptor(work / "locked.rar", work / "out", "any");
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.error.domain, kZKOSArchiveErrorDomain);
    EXPECT_EQ(outcome.error.localizedDescription(), "Encrypted RAR archives are not supported");
    EXPECT_FALSE(fs::exists(work / "out"));
}

TEST(ZKOSLibarchiveExtraction, TruncatedAndFlippedArchivesOfEachFormatAreErrors)
{
    fs::path work = workFolder("damaged");
    std::vector<Entry> entries = { Entry::file("a.txt", std::string(3000, 'a')), Entry::file("b.txt", std::string(3000, 'b')) };
    // Stored without compression, the zip keeps its 6000 bytes of file data, so half its size
    // falls inside that data. Compressed, the repeated letters would shrink to almost nothing and
    // the middle could be a header.
    makeZip(work / "x.zip", entries, { .store = true });
    makeLibarchive(work / "x.7z", LibarchiveFormat::SevenZip, entries);
    makeLibarchive(work / "x.tar", LibarchiveFormat::Tar, entries);
    makeLibarchive(work / "x.tgz", LibarchiveFormat::TarGzip, entries);
    makeGzip(work / "x.txt.gz", std::string(6000, 'g'));
    writeVolumes(makeRar4({ { "a.txt", std::string(3000, 'a') }, { "b.txt", std::string(3000, 'b') } }), { work / "x.rar" });

    int index = 0;
    for (auto name : { "x.zip", "x.7z", "x.tar", "x.tgz", "x.txt.gz", "x.rar" }) {
        std::string original = readFile(work / name);
        // Cut in the middle, cut to the first bytes, and a byte flipped in the data (for
        // tar, whose data carries no checksum, in the second entry's header).
        uint64_t flipAt = std::string(name) == "x.tar" ? 3584 + 150 : original.size() / 2;
        struct Damage {
            const char* label;
            std::function<void(const fs::path&)> apply;
        };
        // For "x.tar" the flip position comes from the tar layout: a 512-byte header and 3000
        // bytes padded to 3072 make 3584, where the second header starts, and 150 bytes further on
        // lies its checksum field. The lambdas hold original and flipAt by reference, so they may
        // only be used within this pass of the loop.
        const Damage damages[] = {
            { "cut in half", [&](const fs::path& path) { truncateTo(path, original.size() / 2); } },
            { "cut to 10 bytes", [&](const fs::path& path) { truncateTo(path, 10); } },
            { "flipped byte", [&](const fs::path& path) { flipByte(path, flipAt); } },
        };
        for (const auto& damage : damages) {
            SCOPED_TRACE(std::string(name) + ", " + damage.label);
            // Each of the 18 runs (six archives, three kinds of damage) gets a numbered folder,
            // "case0" to "case17". The file name stays the same because the generator goes by the
            // path when it picks the adaptor.
            fs::path copy = work / ("case" + std::to_string(index++)) / name;
            writeFile(copy, original);
            damage.apply(copy);
            fs::path destination = copy.parent_path() / "out";
            auto outcome = extractWithAdaptor(copy, destination);
            EXPECT_FALSE(outcome.success);
            EXPECT_FALSE(outcome.error.domain.empty());
            EXPECT_FALSE(outcome.error.localizedDescription().empty());
            EXPECT_FALSE(fs::exists(destination)) << "nothing is left of a failed run";
        }
    }
}
