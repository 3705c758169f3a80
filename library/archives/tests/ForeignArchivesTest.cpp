// Archives made by other programs at test time (Info-ZIP, 7-Zip, GNU tar, bsdtar,
// Python's zipfile and tarfile; scripts/install-deps.sh installs them), extracted
// through the adaptors, and compared with what bsdtar extracts from the same archive.

#include "ArchiveTestSupport.h"
#include "library/archives/VqZipArchive.h"
#include "library/archives/ZKOSArchiveEorsGenerator.h"
#include "library/archives/ZKOSArchiveErrors.h"
#include "library/archives/ZKOSArchiveExtractionLimits.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/testing/TestEnvironment.h"

#include <clocale>
#include <gtest/gtest.h>

using namespace archive_test;

namespace {

using Outcome = Extraction;

// Runs Python with a script and its arguments (Python's zipfile and tarfile write
// the fixtures other tools cannot).
void python(const std::string& script, const std::vector<std::string>& arguments, const fs::path& folder)
{
    // With -c, Python puts "-c" in sys.argv[0], so the first of the arguments arrives as
    // sys.argv[1].
    std::vector<std::string> command { "python3", "-c", script };
    command.insert(command.end(), arguments.begin(), arguments.end());
    // A failure here returns from this helper only. The calling test goes on and then fails at the
    // archive that was not written.
    ASSERT_EQ(runProgram(command, folder), 0) << script;
}

// Both the name and the reason must match exactly, so a change of wording in the adaptors has to
// be made in these tests as well.
bool hasSkipped(const Outcome& outcome, const std::string& name, const std::string& reason)
{
    for (auto& entry : outcome.skipped) {
        if (entry.name == name && entry.reason == reason)
            return true;
    }
    return false;
}

class ForeignArchives : public ::testing::Test {
protected:
    // Runs even when an ASSERT ended the test early, so limits lowered by one test do not reach
    // the next.
    void TearDown() override { ZKOSArchiveExtractionLimits::reset(); }
};

}

// A Python script writes a set of archives and a manifest describing them. Each one is extracted
// by bsdtar and by the adaptor into separate folders, and the two trees are compared. Archives
// that bsdtar refuses are collected by name and checked against a fixed list, so a change in what
// bsdtar opens shows up as a failure.
TEST_F(ForeignArchives, EveryArchiveBsdtarOpensOpensHereWithTheSameFilesAndBytes)
{
    fs::path work = workFolder("foreign-set");
    ASSERT_EQ(runProgram({ "python3", FOREIGN_ARCHIVES_SCRIPT, (work / "set").string() }), 0);
    auto manifest = tov::Value::fromJSON(readFile(work / "set/manifest.json"));
    ASSERT_FALSE(manifest.isError());
    size_t compared = 0;
    std::vector<std::string> refusedByBsdtar;
    for (auto& record : manifest->asArray()) {
        const std::string file = record["file"].asString();
        // A null password in the manifest means an archive without one, which becomes an empty
        // string here.
        const std::string password = record["password"].isNull() ? std::string {} : record["password"].asString();
        SCOPED_TRACE(file);
        // bsdtar reads a set of volumes joined.
        fs::path bsdtarInput = work / "set" / file;
        // The joined bytes go to one file that each set overwrites. The adaptor is still given the
        // name from the manifest, so finding the other volumes is part of what is tested.
        if (!record["volumes"].asArray().empty()) {
            std::string joined;
            for (auto& volume : record["volumes"].asArray())
                joined += readFile(work / "set" / volume.asString());
            bsdtarInput = work / "joined.7z";
            writeFile(bsdtarInput, joined);
        }
        // The folder names keep the archive's extension, so two archives that differ only in it do
        // not extract into each other's output.
        fs::path theirs = work / ("bsdtar-" + file);
        fs::path ours = work / ("ours-" + file);
        fs::create_directories(theirs);
        std::vector<std::string> command { "bsdtar", "-xf", bsdtarInput.string(), "-C", theirs.string() };
        if (!password.empty()) {
            command.push_back("--passphrase");
            command.push_back(password);
        }
        if (runProgram(command) != 0) {
            refusedByBsdtar.push_back(file);
            continue;
        }
        // Checked after bsdtar has run, so a record that is not compared must still be one that
        // bsdtar opens, or it would appear in the list of refusals.
        if (!record["compare"].toBool())
            continue;
        Outcome outcome = extractWithAdaptor(work / "set" / file, ours, password);
        ASSERT_TRUE(outcome.success) << outcome.error.toString();
        // The comparison leaves out modes, but it covers paths, file bytes, folders and link
        // targets.
        EXPECT_EQ(contents(ours), contents(theirs));
        EXPECT_TRUE(outcome.skipped.empty());
        ++compared;
    }
    // bsdtar refuses Deflate64 and AES with LZMA (libarchive has neither) and encrypted
    // 7z; every other archive of the set is compared.
    EXPECT_EQ(refusedByBsdtar, (std::vector<std::string> { "7z-deflate64.zip", "7z-aes128-lzma.zip", "7z-encrypted.7z" }));
    // Without a lower bound the test would also pass with a short manifest or with most records
    // marked as not compared.
    EXPECT_GE(compared, 39u);

    // What bsdtar cannot open either, ours refuses with a clear message, leaving nothing.
    Outcome encrypted = extractWithAdaptor(work / "set/7z-encrypted.7z", work / "ours-encrypted", "Secret-123");
    EXPECT_FALSE(encrypted.success);
    EXPECT_EQ(encrypted.error.localizedDescription(), "Encrypted 7z archives are not supported");
    // A refused archive must not leave even an empty destination folder behind.
    EXPECT_FALSE(fs::exists(work / "ours-encrypted"));
    Outcome deflate64 = extractWithAdaptor(work / "set/7z-deflate64.zip", work / "ours-deflate64");
    EXPECT_FALSE(deflate64.success);
    EXPECT_NE(deflate64.error.localizedDescription().find("deflation-64-bit"), std::string::npos) << deflate64.error.localizedDescription();
    EXPECT_FALSE(fs::exists(work / "ours-deflate64"));

    // A size field 4 GiB off: the data and its CRC decide (bsdtar pads the file to the
    // field's size with zeros instead).
    for (auto file : { "size-off-store.zip", "size-off-deflate.zip" }) {
        SCOPED_TRACE(file);
        Outcome outcome = extractWithAdaptor(work / "set" / file, work / (std::string("ours-") + file));
        ASSERT_TRUE(outcome.success) << outcome.error.toString();
        // 200 lines of 19 bytes make 3800 bytes, so output padded to the size field would not
        // match.
        std::string expected;
        for (int i = 0; i < 200; ++i)
            expected += "four gigabytes off\n";
        EXPECT_EQ(readFile(work / (std::string("ours-") + file) / "off.txt"), expected);
    }
}

// The names mix characters of two and three UTF-8 bytes, and pass through a 7z archive from 7-Zip
// and a RAR4 archive from the tests' own writer. Both are read back by their UTF-8 paths.
TEST_F(ForeignArchives, NamesOutsideAsciiComeOutWhateverTheLocale)
{
    // A null second argument only asks for the current locale. In a UTF-8 locale the test could
    // pass without showing anything about the C locale, so it stops here.
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C") << "the process reads names in the C locale";
    fs::path work = workFolder("names");
    writeFile(work / "src/ünïcödé.txt", "u");
    writeFile(work / "src/表だよ/新規テキスト.txt", "t");
    // Packing "." from inside src keeps the src folder out of the entry names, which is why the
    // checks below have no such prefix.
    ASSERT_EQ(runProgram({ "7z", "a", "-bd", (work / "names.7z").string(), "." }, work / "src"), 0);
    Outcome sevenZip = extractWithAdaptor(work / "names.7z", work / "out7z");
    ASSERT_TRUE(sevenZip.success) << sevenZip.error.toString();
    EXPECT_TRUE(sevenZip.skipped.empty());
    EXPECT_EQ(readFile(work / "out7z/ünïcödé.txt"), "u");
    EXPECT_EQ(readFile(work / "out7z/表だよ/新規テキスト.txt"), "t");

    // No free program writes RAR: WinRAR's Unicode name form comes from the tests' writer.
    auto rar = makeRar4({
        { "写真", "", true, false, true },
        { "写真/夏.txt", "summer", false, false, true },
        { "写真/冬/雪.txt", "snow", false, false, true },
        { "readme.txt", "ascii" },
    });
    // Without a volumeSize the writer returns exactly one volume, so front() is the whole archive.
    writeFile(work / "names.rar", rar.front());
    Outcome rarOutcome = extractWithAdaptor(work / "names.rar", work / "outrar");
    ASSERT_TRUE(rarOutcome.success) << rarOutcome.error.toString();
    EXPECT_TRUE(rarOutcome.skipped.empty());
    EXPECT_EQ(readFile(work / "outrar/写真/夏.txt"), "summer");
    // The folder 冬 has no entry of its own in the archive, so it has to be created for the file
    // inside it.
    EXPECT_EQ(readFile(work / "outrar/写真/冬/雪.txt"), "snow");
    EXPECT_EQ(readFile(work / "outrar/readme.txt"), "ascii");
}

// Each tool's archive is tried twice, as written and behind a stub. For both, the password check
// is asked first, then an extraction with the wrong password, then one with the right password.
TEST_F(ForeignArchives, EncryptedZipsOfOtherToolsOpenWithTheRightPasswordOnly)
{
    fs::path work = workFolder("passwords");
    writeFile(work / "src/small.txt", "tiny");
    // One file compresses very well and the noise hardly at all, so decryption is tested in front
    // of both kinds of data.
    writeFile(work / "src/big.txt", std::string(50000, 'b') + "end");
    writeFile(work / "src/noise.bin", noise(30000));
    struct Case {
        const char* file;
        std::vector<std::string> command;
    };
    const std::vector<Case> cases {
        // 7-Zip writes WinZip AES as AE-2: no CRC, the authentication code instead.
        { "7z-aes256.zip", { "7z", "a", "-bd", "-tzip", "-mem=AES256", "-pright", "7z-aes256.zip", "src" } },
        { "7z-aes256-store.zip", { "7z", "a", "-bd", "-tzip", "-mx0", "-mem=AES256", "-pright", "7z-aes256-store.zip", "src" } },
        { "7z-zipcrypto.zip", { "7z", "a", "-bd", "-tzip", "-mem=ZipCrypto", "-pright", "7z-zipcrypto.zip", "src" } },
        { "infozip.zip", { "zip", "-qr", "-P", "right", "infozip.zip", "src" } },
    };
    for (auto& item : cases) {
        SCOPED_TRACE(item.file);
        ASSERT_EQ(runProgram(item.command, work), 0);
        // Behind a self-extractor's stub too, whose offsets count from the zip.
        fs::path stubbed = work / (std::string("stub-") + item.file);
        // The stub is 17 bytes of script and 3000 of noise, so the zip's offset 0 lies at byte
        // 3017 of the file.
        writeFile(stubbed, "#!/bin/sh\nexit 0\n" + noise(3000, 9) + readFile(work / item.file));
        for (const fs::path& archive : { work / item.file, stubbed }) {
            SCOPED_TRACE(archive.filename().string());
            EXPECT_TRUE(VqZipArchive::isFilePasswordProtectedAtPath(archive.string()));
            // Shared by both password checks, so the empty domain below shows that neither of them
            // reported an error.
            tov::Error error;
            EXPECT_TRUE(VqZipArchive::isPasswordValidForArchiveAtPathPasswordError(archive.string(), "right", &error)) << error.toString();
            EXPECT_FALSE(VqZipArchive::isPasswordValidForArchiveAtPathPasswordError(archive.string(), "wrong", &error));
            EXPECT_TRUE(error.domain.empty()) << "a wrong password is an answer, not an error";

            fs::path out = work / ("out-" + archive.filename().string());
            // The wrong password comes first and uses the same folder as the right one, so
            // anything it left behind would get in the way of the second run.
            Outcome wrong = extractWithAdaptor(archive, out, "wrong");
            EXPECT_FALSE(wrong.success);
            EXPECT_EQ(wrong.error.domain, kVqZipArchiveErrorDomain);
            EXPECT_EQ(wrong.error.code, -2);
            EXPECT_EQ(wrong.error.localizedDescription(), kVqZipWrongPasswordText);
            EXPECT_FALSE(fs::exists(out));
            Outcome right = extractWithAdaptor(archive, out, "right");
            ASSERT_TRUE(right.success) << right.error.toString();
            EXPECT_EQ(readFile(out / "src/small.txt"), "tiny");
            EXPECT_EQ(readFile(out / "src/big.txt"), std::string(50000, 'b') + "end");
            EXPECT_EQ(readFile(out / "src/noise.bin"), noise(30000));
        }
    }
}

// The same three entries are written as zip and as tar, with the long name in the middle, so the
// entry after it shows that the extraction went on.
TEST_F(ForeignArchives, ANameTooLongForTheFileSystemIsSkippedAndNamedAndTheRestExtracted)
{
    fs::path work = workFolder("long-name");
    // The last part of the path is 300 + 4 = 304 bytes, above the 255 that common Linux file
    // systems allow for one name.
    const std::string longName = "folder/" + std::string(300, 'x') + ".txt";
    python("import sys, zipfile\n"
           "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
           "    z.writestr('before.txt', 'b'); z.writestr(sys.argv[2], 'long'); z.writestr('folder/after.txt', 'a')\n",
        { "long.zip", longName }, work);
    // The size is set before addfile because the tar header states it and tarfile copies only that
    // many bytes.
    python("import io, sys, tarfile\n"
           "with tarfile.open(sys.argv[1], 'w', format=tarfile.GNU_FORMAT) as t:\n"
           "    for name, data in (('before.txt', b'b'), (sys.argv[2], b'long'), ('folder/after.txt', b'a')):\n"
           "        info = tarfile.TarInfo(name); info.size = len(data); t.addfile(info, io.BytesIO(data))\n",
        { "long.tar", longName }, work);
    for (auto file : { "long.zip", "long.tar" }) {
        SCOPED_TRACE(file);
        fs::path out = work / (std::string("out-") + file);
        Outcome outcome = extractWithAdaptor(work / file, out);
        ASSERT_TRUE(outcome.success) << outcome.error.toString();
        EXPECT_TRUE(hasSkipped(outcome, longName, "its name is longer than the file system allows"));
        // Exactly one skipped entry, so neither the folder nor its other file was given up
        // together with the long name.
        EXPECT_EQ(outcome.skipped.size(), 1u);
        EXPECT_EQ(readFile(out / "before.txt"), "b");
        EXPECT_EQ(readFile(out / "folder/after.txt"), "a");
    }
}

// Covers a clash in each direction, a file where a folder is needed and a folder where a file is
// wanted, as well as a plain duplicate, which is not a clash.
TEST_F(ForeignArchives, AFileAndAFolderOfTheSameNameKeepTheFirstAndReportTheOther)
{
    fs::path work = workFolder("clash");
    // "x" is a file, then "x/inner.txt" needs it as a folder; "d/" is a folder, then
    // "d" comes as a file; "same.txt" comes twice (the later replaces the earlier).
    const char* script = "import io, sys, tarfile, zipfile\n"
                         "entries = [('x', b'file x'), ('x/inner.txt', b'inner'), ('d/', None), ('d/in.txt', b'in d'), ('d', b'file d'),\n"
                         "           ('same.txt', b'first'), ('same.txt', b'second')]\n"
                         "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                         "    for name, data in entries:\n"
                         "        z.writestr(name, data if data is not None else b'')\n"
                         "with tarfile.open(sys.argv[2], 'w') as t:\n"
                         "    for name, data in entries:\n"
                         "        info = tarfile.TarInfo(name.rstrip('/'))\n"
                         "        if data is None:\n"
                         "            info.type = tarfile.DIRTYPE; t.addfile(info)\n"
                         "        else:\n"
                         "            info.size = len(data); t.addfile(info, io.BytesIO(data))\n";
    // zipfile only warns about the second same.txt and still writes it, so the script exits with
    // 0. For the tar the slash of "d/" is stripped, and the entry type marks the folder.
    python(script, { "clash.zip", "clash.tar" }, work);
    for (auto file : { "clash.zip", "clash.tar" }) {
        SCOPED_TRACE(file);
        fs::path out = work / (std::string("out-") + file);
        Outcome outcome = extractWithAdaptor(work / file, out);
        ASSERT_TRUE(outcome.success) << outcome.error.toString();
        // Seven entries go in and two are reported. The replaced same.txt does not count as
        // skipped.
        EXPECT_EQ(outcome.skipped.size(), 2u);
        EXPECT_TRUE(hasSkipped(outcome, "x/inner.txt", "a file of the same name is in the archive"));
        EXPECT_TRUE(hasSkipped(outcome, "d", "a folder of the same name is in the archive"));
        EXPECT_EQ(readFile(out / "x"), "file x");
        EXPECT_EQ(readFile(out / "d/in.txt"), "in d");
        EXPECT_EQ(readFile(out / "same.txt"), "second");
    }
}

// The outer and inner archives share a file at the top, a file in a subfolder, and a name that is
// a file in one and a folder in the other. The outer entries must keep their names, and the inner
// ones give way by taking a number.
TEST_F(ForeignArchives, AZipInsideAZipNeverReplacesWhatTheRunWrote)
{
    fs::path work = workFolder("nested");
    writeFile(work / "inner/a.txt", "inner a");
    writeFile(work / "inner/sub/b.txt", "inner b");
    writeFile(work / "inner/note/c.txt", "inner c");
    writeFile(work / "outer/a.txt", "outer a");
    writeFile(work / "outer/sub/b.txt", "outer b");
    writeFile(work / "outer/note", "outer note");
    // Written straight into the outer folder, so that the next command can pack it beside the
    // files it clashes with.
    ASSERT_EQ(runProgram({ "zip", "-qr", "../outer/inner.zip", "." }, work / "inner"), 0);
    // The inner zip comes first in the outer one, so its entries would meet the outer
    // archive's if it were opened at once.
    ASSERT_EQ(runProgram({ "zip", "-q", "../outer.zip", "inner.zip", "a.txt", "sub/b.txt", "note" }, work / "outer"), 0);
    Outcome outcome = extractWithAdaptor(work / "outer.zip", work / "out");
    ASSERT_TRUE(outcome.success) << outcome.error.toString();
    EXPECT_TRUE(outcome.skipped.empty());
    // The folder sub exists in both and is merged, so only the file in it is numbered. note is a
    // file outside and a folder inside, so the whole folder becomes note(1) and c.txt keeps its
    // name. inner.zip itself is not in the result.
    EXPECT_EQ(contents(work / "out"), (std::map<std::string, std::string> {
                                          { "a.txt", "file outer a" },
                                          { "a(1).txt", "file inner a" },
                                          { "sub", "folder" },
                                          { "sub/b.txt", "file outer b" },
                                          { "sub/b(1).txt", "file inner b" },
                                          { "note", "file outer note" },
                                          { "note(1)", "folder" },
                                          { "note(1)/c.txt", "file inner c" },
                                      }));
}

// Extracts two archives under the same lowered limit: one of zeros, which must be stopped, and one
// of ordinary text, which must come out whole.
TEST_F(ForeignArchives, AZipBombStopsRemovesWhatItWroteAndSaysSo)
{
    fs::path work = workFolder("bomb");
    // 24 MiB of zeros. Deflate reaches at most about 1032 to 1, so the zip takes at least some 24
    // KB, and 200 times that is near 5 MB, far below what comes out.
    writeFile(work / "src/zeros.bin", std::string(24 << 20, '\0'));
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "line " + std::to_string(i) + " of an ordinary log\n";
    // The text is 6,088,890 bytes, also more than the 1 MiB set below, so its size alone must not
    // make it count as a bomb.
    writeFile(work / "src/log.txt", text);
    ASSERT_EQ(runProgram({ "zip", "-q9", "bomb.zip", "src/zeros.bin" }, work), 0);
    ASSERT_EQ(runProgram({ "zip", "-q9", "log.zip", "src/log.txt" }, work), 0);
    ZKOSArchiveExtractionLimits limits;
    limits.expansionAllowance = 1 << 20;
    // Must be set before the extractions start. The fixture resets it after the test.
    ZKOSArchiveExtractionLimits::setCurrent(limits);

    Outcome bomb = extractWithAdaptor(work / "bomb.zip", work / "out-bomb");
    EXPECT_FALSE(bomb.success);
    EXPECT_EQ(bomb.error.code, kZKOSArchiveErrorLimitsExceeded);
    EXPECT_EQ(bomb.error.localizedDescription(),
        std::string(kZKOSArchiveLimitsExceededText) + "it expands to more than 200 times its own size, as only a zip bomb does");
    EXPECT_FALSE(fs::exists(work / "out-bomb"));

    // A real archive compresses far less, even text.
    Outcome log = extractWithAdaptor(work / "log.zip", work / "out-log");
    ASSERT_TRUE(log.success) << log.error.toString();
    EXPECT_EQ(readFile(work / "out-log/src/log.txt"), text);
}

// The cancel is asked for before the extraction starts and must still end it. The same adaptor
// then extracts again, which shows that the request does not stay in force.
TEST_F(ForeignArchives, ACancelEndsTheExtractionAndRemovesItsOutput)
{
    fs::path work = workFolder("cancel");
    writeFile(work / "src/a.txt", "a");
    ASSERT_EQ(runProgram({ "zip", "-qr", "a.zip", "src" }, work), 0);
    ASSERT_EQ(runProgram({ "tar", "-cf", "a.tar", "src" }, work), 0);
    for (auto file : { "a.zip", "a.tar" }) {
        SCOPED_TRACE(file);
        auto adaptor = ZKOSArchiveEorsGenerator::createArchiveForCompressVideoPath((work / file).string());
        ASSERT_NE(adaptor, nullptr);
        adaptor->cancelExtraction();
        bool completed = false;
        adaptor->decompressCompressVideoArchiveToDestFolderCompletion((work / (std::string("out-") + file)).string(),
            [&](bool success, const std::optional<tov::Error>& error) {
                // Set before the checks, because a failed ASSERT leaves the lambda at once and the
                // wait below would otherwise run until it gives up.
                completed = true;
                EXPECT_FALSE(success);
                ASSERT_TRUE(error.has_value());
                EXPECT_EQ(error->code, kZKOSArchiveErrorCancelled);
                EXPECT_EQ(error->localizedDescription(), kZKOSArchiveCancelledText);
            });
        // The completion arrives through the main loop, so the loop has to run here. The lambda
        // refers to the local completed, which must still exist when it is called.
        ASSERT_TRUE(tov::test::runMainUntil([&] { return completed; }));
        EXPECT_FALSE(fs::exists(work / (std::string("out-") + file)));
        // The cancel ended that extraction only.
        tov::Error error;
        // Uses a new folder, so its success does not depend on what the cancelled run left in the
        // first one.
        EXPECT_TRUE(adaptor->decompressCompressVideoArchiveToDestFolderError((work / (std::string("again-") + file)).string(), &error)) << error.toString();
        EXPECT_EQ(readFile(work / (std::string("again-") + file) / "src/a.txt"), "a");
    }
}

// Zips a folder with the app's own writer, once plain and once with a password, and has 7-Zip test
// it and bsdtar extract it. The adaptor then extracts it too, and both trees must match the source
// folder.
TEST_F(ForeignArchives, ZipsWrittenHereOpenInOtherProgramsWithTheSameFilesAndBytes)
{
    fs::path work = workFolder("written");
    // A file of several compression pieces (1 MiB each), half noise and half text, so
    // the pieces' dictionaries matter; small files, an empty one, a link, non-ASCII names.
    std::string large;
    // A round adds 400,000 bytes of noise and 190,760 of text, so five make 2,953,800 bytes, which
    // spans three pieces of 1 MiB. The borders fall at different places in the rounds.
    for (int i = 0; i < 5; ++i) {
        large += noise(400000, static_cast<uint32_t>(i + 1));
        for (int line = 0; line < 12000; ++line)
            large += "line " + std::to_string(line % 97) + " repeats\n";
    }
    writeFile(work / "Trip/large.bin", large);
    writeFile(work / "Trip/表だよ/新規テキスト.txt", "japanese");
    writeFile(work / "Trip/empty.txt", "");
    fs::create_directories(work / "Trip/Empty");
    fs::create_symlink("empty.txt", work / "Trip/link");
    // Sizes run from 0 to 39 * 37 = 1443 bytes, so 0.txt is a second empty file.
    for (int i = 0; i < 40; ++i)
        writeFile(work / "Trip/many" / (std::to_string(i) + ".txt"), std::string(static_cast<size_t>(i) * 37, 'a' + static_cast<char>(i % 26)));

    // An empty password asks for a zip without encryption, so one loop covers both forms.
    for (const std::string password : { "", "s3cret" }) {
        SCOPED_TRACE(password.empty() ? "plain" : "AES-256");
        fs::path zip = work / (password.empty() ? "plain.zip" : "aes.zip");
        ASSERT_TRUE(ZKOSArchiveEorsGenerator::createZipFileAtPathWithFileModelsAtPathsWithPassword(zip.string(), { (work / "Trip").string() }, password));
        std::vector<std::string> test { "7z", "t", zip.string() };
        // 7-Zip takes the password joined to -p, without a space; as a separate argument it would
        // be read as a file name.
        if (!password.empty())
            test.push_back("-p" + password);
        EXPECT_EQ(runProgram(test), 0) << "7-Zip tests every entry's CRC and authentication code";
        // Info-ZIP's unzip cannot read AES entries, so it tests the plain archive only.
        if (password.empty()) {
            EXPECT_EQ(runProgram({ "unzip", "-tq", zip.string() }), 0);
        }
        fs::path theirs = work / (zip.stem().string() + "-bsdtar");
        fs::create_directories(theirs);
        std::vector<std::string> bsdtar { "bsdtar", "-xf", zip.string(), "-C", theirs.string() };
        if (!password.empty()) {
            bsdtar.push_back("--passphrase");
            bsdtar.push_back(password);
        }
        ASSERT_EQ(runProgram(bsdtar), 0);
        // Read from the source folder, where the link appears as "link empty.txt". An archive that
        // stored the target's content instead would not match.
        auto expected = contents(work / "Trip");
        // The empty folder travels as its placeholder.
        expected["Empty/.DS_Store"] = "file ";
        // The zip was made from the folder itself, so its entries lie below Trip and the
        // comparison starts there.
        auto extracted = contents(theirs / "Trip");
        EXPECT_EQ(extracted, expected);
        Outcome ours = extractWithAdaptor(zip, work / (zip.stem().string() + "-ours"), password);
        ASSERT_TRUE(ours.success) << ours.error.toString();
        EXPECT_EQ(contents(work / (zip.stem().string() + "-ours") / "Trip"), expected);
    }
}
