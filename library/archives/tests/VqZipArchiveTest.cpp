/*
 * Drives VqZipArchive's static calls with zip files made on the spot and compares the answers, the
 * error values and the files on disk. Fixtures come from makeZip, or from makeZipRefusing where
 * the outcome depends on a wrong password being refused, and extract then runs the unpacking call
 * on them. Failed runs are judged by the values in tov::Error, by what the destination looks like
 * afterwards, or by both. Each test works under a folder name of its own, so none relies on files
 * another one made.
 */
#include "library/archives/VqZipArchive.h"

#include "ArchiveTestSupport.h"
#include "library/archives/ZKOSArchiveErrors.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

using namespace archive_test;

namespace {

// The order matters: secret.txt has index 1, the number the mixed archive gives for its one
// encrypted entry.
const std::vector<Entry> kPlainAndSecret = {
    Entry::file("plain.txt", "open to all"),
    Entry::file("secret.txt", "for the few"),
    Entry::file("also-plain.txt", "open again"),
};

// Encrypted archives carry random salt or header bytes, and a wrong password passes the
// old scheme's one-byte check once in 256 archives (AES's two-byte check once in 65536).
// A fixture is remade until libzip refuses wrongPassword at the entry's opening, so the
// outcome tested is fixed.
void makeZipRefusing(const fs::path& path, const std::vector<Entry>& entries, const ZipOptions& options, const std::string& wrongPassword)
{
    // The bound ends the loop for a fixture that can't refuse, such as one whose probed entry
    // isn't encrypted. At 1 chance in 256 per round, two unlucky rounds in a row come up once in
    // 65536, so 64 is ample.
    for (int attempt = 0; attempt < 64; ++attempt) {
        makeZip(path, entries, options);
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
        // A failed ASSERT returns from this helper alone. The failure is recorded, but the calling
        // test goes on with its next line.
        ASSERT_NE(archive, nullptr);
        // The probe takes the first index named, or entry 0 when the options name none, so that
        // entry has to be an encrypted one.
        zip_uint64_t index = options.encryptedIndexes.empty() ? 0 : options.encryptedIndexes.front();
        zip_file_t* file = zip_fopen_index_encrypted(archive, index, 0, wrongPassword.c_str());
        bool refused = file == nullptr;
        if (file)
            zip_fclose(file);
        // Closes the archive without writing, before the next round makes the file at the same
        // path again.
        zip_discard(archive);
        if (refused)
            return;
    }
    FAIL() << "no fixture refused the wrong password";
}

// Hands the caller's error object straight through, so a test that reuses one object across calls
// still sees values from an earlier failure unless a call changes them. Overwriting is on unless a
// test turns it off.
bool extract(const fs::path& zip, const fs::path& destination, const std::string& password, tov::Error& error, bool overwrite = true)
{
    return VqZipArchive::unzipFileAtPathToDestinationOverwritePasswordError(zip.string(), destination.string(), overwrite, password, &error);
}

}

TEST(VqZipArchive, OneAesEntryAmongPlainOnesMakesTheArchiveProtected)
{
    fs::path folder = workFolder("protected");
    makeZip(folder / "mixed.zip", kPlainAndSecret, { .encryption = ZIP_EM_AES_256, .password = "pw", .encryptedIndexes = { 1 } });
    makeZip(folder / "plain.zip", kPlainAndSecret);
    EXPECT_TRUE(VqZipArchive::isFilePasswordProtectedAtPath((folder / "mixed.zip").string()));
    EXPECT_FALSE(VqZipArchive::isFilePasswordProtectedAtPath((folder / "plain.zip").string()));
    // A path with no file behind it gives a plain no here, as this call has no error parameter to
    // report through.
    EXPECT_FALSE(VqZipArchive::isFilePasswordProtectedAtPath((folder / "missing.zip").string()));

    tov::Error error;
    EXPECT_TRUE(VqZipArchive::isPasswordValidForArchiveAtPathPasswordError((folder / "mixed.zip").string(), "pw", &error));
    // Without encrypted entries, any password is valid.
    EXPECT_TRUE(VqZipArchive::isPasswordValidForArchiveAtPathPasswordError((folder / "plain.zip").string(), "anything", &error));
    // The same object went through both calls above, so an empty domain shows that neither of them
    // wrote an error.
    EXPECT_TRUE(error.domain.empty());
    EXPECT_FALSE(VqZipArchive::isPasswordValidForArchiveAtPathPasswordError((folder / "missing.zip").string(), "pw", &error));
    EXPECT_EQ(error.code, -1);
    EXPECT_EQ(error.localizedDescription(), "failed to open zip file");
}

TEST(VqZipArchive, AnArchiveWithoutEntriesIsValidButCannotBeExtracted)
{
    fs::path folder = workFolder("empty");
    // Opening and closing with nothing written in between still leaves a zip file, one with zero
    // entries.
    VqZipArchive writer((folder / "empty.zip").string());
    ASSERT_TRUE(writer.open());
    ASSERT_TRUE(writer.close());
    // Passing nullptr for the error is allowed when the caller wants just the answer.
    EXPECT_TRUE(VqZipArchive::isPasswordValidForArchiveAtPathPasswordError((folder / "empty.zip").string(), "x", nullptr));
    tov::Error error;
    EXPECT_FALSE(extract(folder / "empty.zip", folder / "out", {}, error));
    EXPECT_EQ(error.domain, kVqZipArchiveErrorDomain);
    EXPECT_EQ(error.code, -2);
    EXPECT_EQ(error.localizedDescription(), "failed to open first file in zip file");
    // The run fails before the destination folder is left behind, so a caller has nothing to tidy
    // up.
    EXPECT_FALSE(fs::exists(folder / "out"));
}

TEST(VqZipArchive, AWrongPasswordFailsAtTheEntryAndLeavesNothing)
{
    struct Case {
        const char* label;
        uint16_t method;
    };
    for (auto item : { Case { "AES-256", ZIP_EM_AES_256 }, Case { "old PKWARE scheme", ZIP_EM_TRAD_PKWARE } }) {
        SCOPED_TRACE(item.label);
        // The method number goes into the folder name, which keeps the two cases from unpacking
        // into the same place.
        fs::path folder = workFolder(std::string("wrong-") + std::to_string(item.method));
        makeZipRefusing(folder / "locked.zip", kPlainAndSecret, { .encryption = item.method, .password = "right" }, "wrong");
        tov::Error error;
        EXPECT_FALSE(VqZipArchive::isPasswordValidForArchiveAtPathPasswordError((folder / "locked.zip").string(), "wrong", &error));
        EXPECT_TRUE(error.domain.empty()) << "a wrong password is an answer, not an error";
        EXPECT_FALSE(extract(folder / "locked.zip", folder / "out", "wrong", error));
        // The archive without entries also gives -2, so the code alone doesn't tell the two
        // failures apart; the text does.
        EXPECT_EQ(error.code, -2);
        EXPECT_EQ(error.localizedDescription(), "The password is wrong");
        EXPECT_FALSE(fs::exists(folder / "out"));
        // Same archive and same destination as the refused run, with the password as the one
        // difference, so the refusal above can't be blamed on a damaged fixture.
        ASSERT_TRUE(extract(folder / "locked.zip", folder / "out", "right", error)) << error.toString();
        EXPECT_EQ(readFile(folder / "out/secret.txt"), "for the few");
    }
}

TEST(VqZipArchive, AFlippedDataByteIsAChecksumErrorAndLeavesNothing)
{
    fs::path folder = workFolder("flipped");
    // Storing without compression keeps the 64 letters readable in the file, so they can be
    // searched for. It also means a changed byte still reads as data and shows up in the checksum,
    // where a compressed stream might fail to unpack instead.
    makeZip(folder / "a.zip", { Entry::file("first.txt", "intact"), Entry::file("second.txt", std::string(64, 'q')) }, { .store = true });
    std::string bytes = readFile(folder / "a.zip");
    auto at = bytes.find(std::string(64, 'q'));
    ASSERT_NE(at, std::string::npos);
    // Offset 10 lies inside the run of 64 (offsets 0 to 63), so the headers and the recorded
    // checksum stay as they were.
    flipByte(folder / "a.zip", at + 10);
    tov::Error error;
    // None of the three folder levels exists yet, so looking for the topmost one afterwards covers
    // them all.
    EXPECT_FALSE(extract(folder / "a.zip", folder / "made/for/out", {}, error));
    EXPECT_EQ(error.domain, kVqZipArchiveErrorDomain);
    EXPECT_EQ(error.code, -3);
    EXPECT_EQ(error.localizedDescription(), "crc check failed for file");
    EXPECT_FALSE(fs::exists(folder / "made")) << "the intact first file goes too, and the folders the run made";
}

TEST(VqZipArchive, OverwriteOffKeepsExistingFilesAndOnReplacesThem)
{
    fs::path folder = workFolder("overwrite");
    makeZip(folder / "a.zip", { Entry::file("kept.txt", "from the archive"), Entry::file("new.txt", "new") });
    writeFile(folder / "out/kept.txt", "already here");
    tov::Error error;
    // A file that is already there is no failure when overwriting is off: the run succeeds and
    // still unpacks the other entry.
    ASSERT_TRUE(extract(folder / "a.zip", folder / "out", {}, error, false));
    EXPECT_EQ(readFile(folder / "out/kept.txt"), "already here");
    EXPECT_EQ(readFile(folder / "out/new.txt"), "new");
    ASSERT_TRUE(extract(folder / "a.zip", folder / "out", {}, error, true));
    EXPECT_EQ(readFile(folder / "out/kept.txt"), "from the archive");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "out"), fs::directory_iterator()), 2) << "nothing moved aside is left";
}

TEST(VqZipArchive, AFailedOverwritingRunPutsBackWhatItReplaced)
{
    fs::path folder = workFolder("restore");
    // kept.txt comes first, so it has been dealt with by the time the damaged big.bin fails. In
    // the other order the run could stop before replacing anything and the test would prove
    // little.
    makeZip(folder / "a.zip", { Entry::file("kept.txt", "from the archive"), Entry::file("big.bin", std::string(4096, 'z')) }, { .store = true });
    std::string bytes = readFile(folder / "a.zip");
    flipByte(folder / "a.zip", bytes.find(std::string(4096, 'z')) + 100);
    writeFile(folder / "out/kept.txt", "already here");
    // Taken after the old file is in place and before the run, so the comparison covers the whole
    // folder: kept.txt must be back and no big.bin may remain.
    auto before = snapshot(folder / "out");
    tov::Error error;
    EXPECT_FALSE(extract(folder / "a.zip", folder / "out", {}, error, true));
    EXPECT_EQ(snapshot(folder / "out"), before);
}

TEST(VqZipArchive, WindowsSeparatorsMakeFoldersAndGb18030NamesAreDecoded)
{
    fs::path folder = workFolder("names");
    // "照片" in GB 18030, not valid UTF-8.
    const std::string gbName = "\xd5\xd5\xc6\xac.txt";
    // In the source each double backslash is one character, so the stored name is
    // docs\sub\note.txt, with no forward slash in it.
    makeZip(folder / "a.zip", { Entry::file("docs\\sub\\note.txt", "windows"), Entry::file(gbName, "gb") }, { .rawNames = true });
    tov::Error error;
    ASSERT_TRUE(extract(folder / "a.zip", folder / "out", {}, error)) << error.toString();
    EXPECT_EQ(readFile(folder / "out/docs/sub/note.txt"), "windows");
    // The same two characters in UTF-8: three bytes each here, against two each in the archive.
    EXPECT_EQ(readFile(folder / "out" / "\xe7\x85\xa7\xe7\x89\x87.txt"), "gb");
}

TEST(VqZipArchive, EntriesKeepTheirDatesAndModesWithoutSetIdBits)
{
    fs::path folder = workFolder("attributes");
    // 04755 is the set-user-ID bit 04000 on top of the ordinary 0755. The even second chosen below
    // fits the two-second steps of MS-DOS dates, so no rounding enters the comparison.
    Entry script = Entry::file("bin/run.sh", "#!/bin/sh", 04755);
    script.modificationTime = 1600000000;
    makeZip(folder / "a.zip", { script, Entry::file("private.txt", "p", 0400) });
    tov::Error error;
    ASSERT_TRUE(extract(folder / "a.zip", folder / "out", {}, error));
    struct stat status;
    ASSERT_EQ(stat((folder / "out/bin/run.sh").c_str(), &status), 0);
    // The mask 07777 keeps the set-ID and sticky bits in view; with 0777 a surviving 04000 would
    // go unnoticed.
    EXPECT_EQ(status.st_mode & 07777, 0755u);
    EXPECT_EQ(status.st_mtime, 1600000000);
    ASSERT_EQ(stat((folder / "out/private.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u) << "the owner can always read and write";
}

TEST(VqZipArchive, BadArgumentsAndUnreadableArchivesAreErrors)
{
    fs::path folder = workFolder("arguments");
    writeFile(folder / "not-a.zip", "plain text, not an archive");
    struct Case {
        std::string archive;
        std::string destination;
        int64_t code;
        const char* text;
    };
    // The first two rows leave one path empty each and expect -6, even though the second names a
    // file that is no zip: arguments are checked before the archive is opened. The last two get as
    // far as opening and expect -1.
    const Case cases[] = {
        { "", (folder / "out").string(), -6, "received invalid argument(s)" },
        { (folder / "not-a.zip").string(), "", -6, "received invalid argument(s)" },
        { (folder / "not-a.zip").string(), (folder / "out").string(), -1, "failed to open zip file" },
        { (folder / "missing.zip").string(), (folder / "out").string(), -1, "failed to open zip file" },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.text);
        tov::Error error;
        EXPECT_FALSE(VqZipArchive::unzipFileAtPathToDestinationOverwritePasswordError(item.archive, item.destination, true, {}, &error));
        EXPECT_EQ(error.domain, kVqZipArchiveErrorDomain);
        EXPECT_EQ(error.code, item.code);
        EXPECT_EQ(error.localizedDescription(), item.text);
        EXPECT_FALSE(fs::exists(folder / "out"));
    }
}
