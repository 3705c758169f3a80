/*
 * Checks how ZKOSArchiveEorsGenerator picks an archive type from a name and how it packs chosen
 * files and folders into a zip. The packing tests start from makeDocuments and put the archive in
 * that same folder, so counting the folder's entries afterwards shows whether a temporary file was
 * left. Results are read back through listZip, which uses libzip directly, and in places through
 * VqZipArchive, libarchive and the 7z command, so a mistake shared by the project's own writer and
 * reader would still show. The background form needs the main run loop to turn before its
 * completion can arrive.
 */
#include "library/archives/ZKOSArchiveEorsGenerator.h"

#include "ArchiveTestSupport.h"
#include "frame/base/ZKFileEoesLibrary.h"
#include "library/archives/VqZipArchive.h"
#include "library/archives/ZKOSZipEorsArchive.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/testing/TestEnvironment.h"

#include <archive.h>
#include <archive_entry.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <zip.h>

using namespace archive_test;

namespace {

// One entry as libzip reports it. The mode is a full Unix mode with its file type bits, and the
// content stays empty when the entry can't be opened, for instance for want of a password.
struct ZipListing {
    std::string name;
    uint32_t mode { 0 };
    time_t modificationTime { 0 };
    uint16_t encryption { 0 };
    std::string content;
};

// Reads a whole zip into a map keyed by entry name. Two entries of the same name would collapse
// into one, so the size counts distinct names.
std::map<std::string, ZipListing> listZip(const fs::path& path, const std::string& password = {})
{
    std::map<std::string, ZipListing> listing;
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    EXPECT_NE(archive, nullptr) << "libzip error " << error;
    // ASSERT macros can't be used in a function that returns a value, so the failure is recorded
    // above and an empty map goes back.
    if (!archive)
        return listing;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t status;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &status);
        zip_uint8_t system;
        zip_uint32_t attributes;
        zip_file_get_external_attributes(archive, static_cast<zip_uint64_t>(i), 0, &system, &attributes);
        // Unix zip writers keep the file mode in the upper 16 bits of the external attributes,
        // hence the shift.
        ZipListing entry { status.name, attributes >> 16, status.mtime, status.encryption_method, {} };
        // An empty password becomes nullptr, so libzip isn't given a zero-length one to try.
        zip_file_t* file = zip_fopen_index_encrypted(archive, static_cast<zip_uint64_t>(i), 0, password.empty() ? nullptr : password.c_str());
        if (file) {
            char block[4096];
            zip_int64_t got;
            // zip_fread gives 0 at the end and -1 on an error, and both stop the loop. A broken
            // entry thus shows up as short content in the caller's comparison.
            while ((got = zip_fread(file, block, sizeof block)) > 0)
                entry.content.append(block, static_cast<size_t>(got));
            zip_fclose(file);
        }
        listing[entry.name] = entry;
    }
    zip_discard(archive);
    return listing;
}

// A chosen set as the library hands it over: a.mp4 and Trip (b.jpg, an empty Empty).
struct Documents {
    fs::path folder;
    std::vector<std::string> items;
};

// Leaves exactly two things at the top of the folder, a.mp4 and Trip. The folder counts in the
// tests below build on that two.
Documents makeDocuments()
{
    Documents documents { workFolder("Documents"), {} };
    writeFile(documents.folder / "a.mp4", "movie bytes");
    writeFile(documents.folder / "Trip/b.jpg", "jpeg bytes");
    fs::create_directories(documents.folder / "Trip/Empty");
    // Set explicitly because the modes of new files depend on the umask. The two values differ, so
    // an archive giving one fixed mode to all files would be caught.
    chmod((documents.folder / "a.mp4").c_str(), 0640);
    chmod((documents.folder / "Trip/b.jpg").c_str(), 0604);
    // UTIME_OMIT leaves the access time alone. The modification time is an odd second on purpose,
    // to make the rounding in the zip visible.
    struct timespec times[2] = { { 0, UTIME_OMIT }, { 1700000001, 0 } };
    utimensat(AT_FDCWD, (documents.folder / "a.mp4").c_str(), times, 0);
    documents.items = { (documents.folder / "a.mp4").string(), (documents.folder / "Trip").string() };
    return documents;
}

}

TEST(ZKOSArchiveEorsGenerator, TypesComeFromTheNameAlone)
{
    struct Case {
        const char* path;
        int64_t type;
    };
    // The paths need not exist. Letter case doesn't matter, and a part number after .zip or .7z is
    // looked through: 001, 01 and 0002 keep the type, while the five digits of 00001 don't. A part
    // number alone, as in x.001, gives 0, and so does .zip with no name before it.
    const Case cases[] = {
        { "/d/Movie.ZIP", 1 },
        { "/d/movie.tar.gz", 5 },
        { "/d/movie.tgz", 5 },
        { "/d/movie.bz2", 0 },
        { "/d/set.zip.001", 1 },
        { "/d/set.ZIP.01", 1 },
        { "/d/set.zip..7", 1 },
        { "/d/set.zip.00001", 0 },
        { "/d/set.7z.003", 3 },
        { "/d/backup.7z.0002", 3 },
        { "/d/comic.CBR", 2 },
        { "/d/x.part1.rar", 2 },
        { "/d/photos.tar", 4 },
        { "/d/app.apk", 1 },
        { "/d/x.z01", 0 },
        { "/d/x.zx01", 0 },
        { "/d/x.001", 0 },
        { "/d/.zip", 0 },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.path);
        // The number, the yes-or-no answer and the adaptor have to agree for each name: type 0
        // goes with false and a null adaptor.
        EXPECT_EQ(ZKOSArchiveEorsGenerator::archiveTypeForCompressVideoPath(item.path), item.type);
        EXPECT_EQ(ZKOSArchiveEorsGenerator::canDecompressForPath(item.path), item.type != 0);
        auto adaptor = ZKOSArchiveEorsGenerator::createArchiveForCompressVideoPath(item.path);
        EXPECT_EQ(adaptor != nullptr, item.type != 0);
        if (adaptor) {
            EXPECT_EQ(adaptor->archiveType(), item.type);
        }
    }
}

TEST(ZKOSArchiveEorsGenerator, ChosenItemsGiveEntriesRelativeToTheirFolderWithModesAndEvenSecondDates)
{
    Documents documents = makeDocuments();
    fs::path zip = documents.folder / "out.zip";
    ASSERT_TRUE(ZKOSArchiveEorsGenerator::createZipFileAtPathWithFileModelsAtPathsWithPassword(zip.string(), documents.items, {}));

    auto listing = listZip(zip);
    // Neither Trip nor Trip/Empty has an entry of its own. Trip follows from the names below it,
    // and the empty folder survives through the .DS_Store placeholder inside it.
    ASSERT_EQ(listing.size(), 3u);
    // Presence is settled first because operator[] on the map would quietly add a blank entry for
    // a missing name.
    ASSERT_TRUE(listing.count("a.mp4") && listing.count("Trip/b.jpg") && listing.count("Trip/Empty/.DS_Store"));
    EXPECT_EQ(listing["a.mp4"].content, "movie bytes");
    // 0100640 is the regular-file type 0100000 plus the permissions 0640 set in makeDocuments.
    EXPECT_EQ(listing["a.mp4"].mode, 0100640u);
    EXPECT_EQ(listing["Trip/b.jpg"].mode, 0100604u);
    EXPECT_EQ(listing["Trip/Empty/.DS_Store"].content, "");
    // MS-DOS dates have two-second steps: 1700000001 is stored as 1700000000.
    EXPECT_EQ(listing["a.mp4"].modificationTime, 1700000000);
    EXPECT_EQ(listing["a.mp4"].encryption, ZIP_EM_NONE);
    // Nothing but the archive appeared in the folder: the temporary name is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(documents.folder), fs::directory_iterator()), 3);
}

TEST(ZKOSArchiveEorsGenerator, ThePlaceholderIsWrittenFromMemorySoACacheCleanCannotRemoveIt)
{
    Documents documents = makeDocuments();
    fs::path first = documents.folder / "first.zip";
    ASSERT_TRUE(ZKOSArchiveEorsGenerator::createZipFileAtPathWithFileModelsAtPathsWithPassword(first.string(), documents.items, {}));
    // The first archive has already used a placeholder, so a copy kept in the cache would exist by
    // now and be lost here. The second archive must contain it all the same.
    ZKFileEoesLibrary::shareInstance()->clearCacheDirectory();
    fs::path second = documents.folder / "second.zip";
    ASSERT_TRUE(ZKOSArchiveEorsGenerator::createZipFileAtPathWithFileModelsAtPathsWithPassword(second.string(), documents.items, {}));
    EXPECT_EQ(listZip(second).count("Trip/Empty/.DS_Store"), 1u);
}

TEST(ZKOSArchiveEorsGenerator, AnAes256ArchiveRoundTripsWithItsPasswordAndOpensInOtherReaders)
{
    Documents documents = makeDocuments();
    fs::path zip = documents.folder / "locked.zip";
    ASSERT_TRUE(ZKOSArchiveEorsGenerator::createZipFileAtPathWithFileModelsAtPathsWithPassword(zip.string(), documents.items, "s3cret"));

    // The loop covers every entry, the empty placeholder included, so none may slip in
    // unencrypted.
    for (auto& [name, entry] : listZip(zip, "s3cret")) {
        SCOPED_TRACE(name);
        EXPECT_EQ(entry.encryption, ZIP_EM_AES_256);
    }
    EXPECT_TRUE(VqZipArchive::isFilePasswordProtectedAtPath(zip.string()));
    EXPECT_TRUE(VqZipArchive::isPasswordValidForArchiveAtPathPasswordError(zip.string(), "s3cret", nullptr));
    EXPECT_FALSE(VqZipArchive::isPasswordValidForArchiveAtPathPasswordError(zip.string(), "wrong", nullptr));

    auto adaptor = ZKOSArchiveEorsGenerator::createArchiveForCompressVideoPath(zip.string());
    // The password has to be set before unpacking, as the unpacking call itself takes none.
    adaptor->setPassword("s3cret");
    fs::path out = documents.folder / "out";
    tov::Error error;
    ASSERT_TRUE(adaptor->decompressCompressVideoArchiveToDestFolderError(out.string(), &error)) << error.toString();
    EXPECT_EQ(readFile(out / "a.mp4"), "movie bytes");
    EXPECT_EQ(readFile(out / "Trip/b.jpg"), "jpeg bytes");

    // libarchive is a second, independent reader of WinZip AES.
    archive* reader = archive_read_new();
    archive_read_support_format_zip(reader);
    // The passphrase is registered before the archive is opened, ready for the first encrypted
    // entry.
    archive_read_add_passphrase(reader, "s3cret");
    ASSERT_EQ(archive_read_open_filename(reader, zip.c_str(), 16384), ARCHIVE_OK);
    archive_entry* entry;
    std::map<std::string, std::string> contents;
    while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
        // 4096 bytes is far more than any of these documents holds, so one read takes a whole
        // entry. The string is then cut to the count returned; a negative count is libarchive's
        // error.
        std::string content(4096, '\0');
        la_ssize_t got = archive_read_data(reader, content.data(), content.size());
        ASSERT_GE(got, 0) << archive_error_string(reader);
        contents[archive_entry_pathname(entry)] = content.substr(0, static_cast<size_t>(got));
    }
    archive_read_free(reader);
    EXPECT_EQ(contents["a.mp4"], "movie bytes");
    EXPECT_EQ(contents["Trip/b.jpg"], "jpeg bytes");

    // And 7-Zip (p7zip-full, installed by scripts/install-deps.sh) tests it with the
    // password and refuses it without.
    std::string quiet = " >/dev/null 2>&1";
    // The two calls belong together: a missing 7z would also give a non-zero result, so the second
    // proves something just because the first succeeded. Single quotes keep the shell from
    // splitting the path.
    EXPECT_EQ(std::system(("7z t -ps3cret '" + zip.string() + "'" + quiet).c_str()), 0);
    EXPECT_NE(std::system(("7z t -pwrong '" + zip.string() + "'" + quiet).c_str()), 0);
}

TEST(ZKOSArchiveEorsGenerator, AnEmptyListOrAnUnreadableSourceGivesNoAndNoFile)
{
    Documents documents = makeDocuments();
    fs::path zip = documents.folder / "out.zip";
    EXPECT_FALSE(ZKOSArchiveEorsGenerator::createZipFileAtPathWithFileModelsAtPathsWithPassword(zip.string(), {}, {}));

    // A socket cannot be opened for reading, by any user.
    fs::path socketPath = documents.folder / "Trip/live.sock";
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The structure starts zeroed and the copy stops one byte short of the array, so the path
    // stays terminated.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_FALSE(ZKOSArchiveEorsGenerator::createZipFileAtPathWithFileModelsAtPathsWithPassword(zip.string(), documents.items, {}));
    close(fd);
    // Closing the descriptor leaves the socket's file on disk. Were it still there, the next two
    // cases would fail because of it and not for their own reasons.
    fs::remove(socketPath);

    std::vector<std::string> withMissing = documents.items;
    // The missing file comes last, after items that can be packed, so one bad item must undo the
    // whole archive.
    withMissing.push_back((documents.folder / "gone.mp4").string());
    EXPECT_FALSE(ZKOSArchiveEorsGenerator::createZipFileAtPathWithFileModelsAtPathsWithPassword(zip.string(), withMissing, {}));

    fs::path elsewhere = workFolder("Elsewhere") / "c.mp4";
    writeFile(elsewhere, "c");
    std::vector<std::string> outside = documents.items;
    // Entry names are relative to the folder the items share, and a file from another folder has
    // no such name.
    outside.push_back(elsewhere.string());
    EXPECT_FALSE(ZKOSArchiveEorsGenerator::createZipFileAtPathWithFileModelsAtPathsWithPassword(zip.string(), outside, {}));

    // The two are a.mp4 and Trip. One check at the end covers all the refused attempts, since each
    // used the same folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(documents.folder), fs::directory_iterator()), 2) << "no archive and no temporary file";
}

TEST(ZKOSArchiveEorsGenerator, AnExistingArchiveIsNeverReplaced)
{
    Documents documents = makeDocuments();
    fs::path zip = documents.folder / "out.zip";
    writeFile(zip, "not mine");
    EXPECT_FALSE(ZKOSArchiveEorsGenerator::createZipFileAtPathWithFileModelsAtPathsWithPassword(zip.string(), documents.items, {}));
    EXPECT_EQ(readFile(zip), "not mine");

    // Uses the writer directly, because the test has to step in between the last write and the
    // close.
    VqZipArchive archive((documents.folder / "late.zip").string());
    ASSERT_TRUE(archive.open());
    ASSERT_TRUE(archive.writeFileAtPathWithFileNameWithPassword(documents.items[0], "a.mp4", {}));
    EXPECT_FALSE(fs::exists(documents.folder / "late.zip")) << "the archive appears only at close";
    // Puts a foreign file at the final path after the writer was opened, so a check made just at
    // opening would miss it. The close has to notice it, fail and leave it as it is.
    writeFile(documents.folder / "late.zip", "appeared meanwhile");
    EXPECT_FALSE(archive.close());
    EXPECT_EQ(readFile(documents.folder / "late.zip"), "appeared meanwhile");
    // a.mp4, Trip, out.zip and late.zip make four; a leftover temporary file would be the fifth.
    EXPECT_EQ(std::distance(fs::directory_iterator(documents.folder), fs::directory_iterator()), 4);
}

TEST(ZKOSArchiveEorsGenerator, LinksBelowAChosenFolderAreStoredAsLinks)
{
    Documents documents = makeDocuments();
    // One link stays within its folder and the other has an absolute target. Packing treats both
    // alike; the difference comes when unpacking.
    fs::create_symlink("b.jpg", documents.folder / "Trip/shortcut");
    fs::create_symlink("/etc", documents.folder / "Trip/system");
    fs::path zip = documents.folder / "out.zip";
    ASSERT_TRUE(ZKOSArchiveEorsGenerator::createZipFileAtPathWithFileModelsAtPathsWithPassword(zip.string(), documents.items, {}));
    auto listing = listZip(zip);
    // 0170000 masks out the file type and 0120000 is the type of a symbolic link. The entry's
    // content is then the target's text, not the bytes of the file it points to.
    EXPECT_EQ(listing["Trip/shortcut"].mode & 0170000, 0120000u);
    EXPECT_EQ(listing["Trip/shortcut"].content, "b.jpg");
    EXPECT_EQ(listing["Trip/system"].content, "/etc") << "stored, not followed";

    // Back out, the safe link is made and the one leading out is skipped.
    fs::path out = documents.folder / "out";
    std::vector<ZKOSArchiveSkippedEntry> skipped;
    // A skipped link doesn't fail the run: the call returns true and names the entry in the list
    // passed last.
    ASSERT_TRUE(VqZipArchive::unzipFileAtPathToDestinationOverwritePasswordError(zip.string(), out.string(), true, {}, nullptr, &skipped));
    EXPECT_EQ(fs::read_symlink(out / "Trip/shortcut"), "b.jpg");
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].name, "Trip/system");
    // symlink_status looks at the link itself. A plain exists would follow it and report on the
    // target instead.
    EXPECT_FALSE(fs::exists(fs::symlink_status(out / "Trip/system")));
}

TEST(ZKOSArchiveEorsGenerator, TheBackgroundFormCompletesOnMain)
{
    Documents documents = makeDocuments();
    fs::path zip = documents.folder / "out.zip";
    std::optional<bool> result;
    std::thread::id completedOn;
    // The completion writes to this test's local variables by reference, so the test must wait for
    // it before they go out of scope.
    ZKOSArchiveEorsGenerator::createZipFileAtPathWithFileModelsAtPathsWithPasswordCompletion(zip.string(), documents.items, {},
        [&](bool success, const std::optional<tov::Error>& error) {
            result = success;
            completedOn = std::this_thread::get_id();
            EXPECT_FALSE(error.has_value());
        });
    // Turns the main loop on this thread until the completion has run. Without it the completion
    // would have no chance to arrive, and a timeout would show as false.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    // The test itself runs on the main thread, so its own thread id is the one to expect.
    EXPECT_EQ(completedOn, std::this_thread::get_id());

    // Cleared so that the next wait can't end at once on the earlier result.
    result.reset();
    ZKOSArchiveEorsGenerator::createZipFileAtPathWithFileModelsAtPathsWithPasswordCompletion((documents.folder / "none.zip").string(), {}, {},
        [&](bool success, const std::optional<tov::Error>&) { result = success; });
    // An empty list is refused, yet the completion still has to come; a caller waiting for it
    // would otherwise hang.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
}
