/*
 * Drives PhotoLibraryImporter over real files on disk and checks what it reports against what ends
 * up in the library. Tests fill a source folder, call importPaths(), often with a callback that
 * collects the report lines, and compare report, lines and a fresh fetch. The command form is
 * judged by its return value, and the permission test runs the import in a child process and reads
 * its output. A skipped file is an expected outcome: the import goes on with the rest, and the
 * last line gives both totals.
 */
#include "ImportProcess.h"
#include "PhotosTestSupport.h"

#include "platform/photos/PhotoLibraryImporter.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <utime.h>

namespace tov::test {

namespace {

// Adds a source folder to an open library. It lies beside the library's files in the test's
// temporary folder, and its nested folder lets tests check that the importer descends.
class PhotoLibraryImporting : public PhotoLibraryTest {
protected:
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        openLibrary();
        source = folder + "/camera";
        std::filesystem::create_directories(source + "/nested");
    }
    // Finds an asset by its original file name, hidden ones included, and returns the first match
    // if several share it. It returns null when there is none, so callers assert on the result
    // before using it.
    std::shared_ptr<const PhotoAsset> importedNamed(const std::string& name)
    {
        FetchOptions all;
        all.includeHiddenAssets = true;
        for (const auto& asset : PhotoAsset::fetchAssetsWithOptions(all)) {
            if (asset->valueForKey("filename") == name)
                return asset;
        }
        return nullptr;
    }
    std::string source;
};

TEST_F(PhotoLibraryImporting, ImportsMediaWithMetadataDatesAndSkipsWhatIsNotMedia)
{
    // 14:34:56 at +02:00 is 12:34:56 UTC, so the creation date expected below also shows that the
    // offset was subtracted. The negative longitude checks the hemisphere, which EXIF keeps apart
    // from the degrees.
    writeBytes(source + "/IMG_0001.JPG", makeJpeg(64, 48, { .dateTimeOriginal = "2023:05:01 14:34:56", .offsetTimeOriginal = "+02:00", .latitude = 48.8584, .longitude = -2.2945 }));
    writeBytes(source + "/nested/plain.png", makePng(10, 20));
    // The PNG carries no date of its own, so the importer has to fall back to the file's
    // modification time. Setting that to a fixed value makes the result predictable.
    struct utimbuf times {
        1600000000, 1600000000
    };
    ASSERT_EQ(::utime((source + "/nested/plain.png").c_str(), &times), 0);
    writeMovie(source + "/clip.mov", 32, 24, 10, 10, { { "creation_time", "2022-01-02T03:04:05.000000Z" }, { "location", "+37.3318-122.0312/" } });
    writeBytes(source + "/notes.txt", { 'h', 'i' });
    // A third of a JPEG still has the right extension and the right opening bytes, so it can be
    // refused only by looking further into the data.
    auto truncated = makeJpeg(64, 48);
    truncated.resize(truncated.size() / 3);
    writeBytes(source + "/broken.jpg", truncated);
    // A valid image that appears in neither list: names beginning with a dot are passed over
    // without a skip line, which is why both counts below are 3.
    writeBytes(source + "/.hidden.png", makePng(4, 4));

    std::vector<std::string> lines;
    PhotoLibraryImporter importer(library);
    // The missing file is named directly, not found in the folder. It has to be reported as
    // skipped instead of ending the import.
    auto report = importer.importPaths({ source, folder + "/missing.jpg" }, [&](const std::string& line) { lines.push_back(line); });

    ASSERT_EQ(report.imported.size(), 3u);
    ASSERT_EQ(report.skipped.size(), 3u);
    std::set<std::string> skippedNames;
    for (const auto& skipped : report.skipped)
        skippedNames.insert(std::filesystem::path(skipped.path).filename().string());
    EXPECT_EQ(skippedNames, (std::set<std::string> { "notes.txt", "broken.jpg", "missing.jpg" }));
    EXPECT_EQ(lines.back(), "Imported 3, skipped 3.");
    // Besides the totals, there must be one "Skipped" line for each skipped file.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.rfind("Skipped ", 0) == 0; }), 3);

    auto photo = importedNamed("IMG_0001.JPG");
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->creationDate, 1682944496.0); // 2023-05-01 12:34:56 UTC
    ASSERT_TRUE(photo->location);
    EXPECT_NEAR(photo->location->latitude, 48.8584, 1e-3);
    EXPECT_NEAR(photo->location->longitude, -2.2945, 1e-3);

    auto plain = importedNamed("plain.png");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->creationDate, 1600000000.0);
    EXPECT_FALSE(plain->location);

    auto movie = importedNamed("clip.mov");
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->mediaType, AssetMediaType::Video);
    // 2022-01-02 03:04:05 UTC in seconds since 1970, taken from the movie's creation_time tag and
    // not from the time the test wrote the file.
    EXPECT_EQ(movie->creationDate, 1641092645.0);
    ASSERT_TRUE(movie->location);
    EXPECT_NEAR(movie->location->latitude, 37.3318, 1e-4);
    EXPECT_NEAR(movie->location->longitude, -122.0312, 1e-4);
    // Import order is file-name order within a folder, nested folders in turn.
    auto all = PhotoAsset::fetchAssetsWithOptions();
    ASSERT_EQ(all.count(), 3u);
    // Uppercase letters sort before lowercase ones here, so IMG_0001.JPG comes ahead of clip.mov.
    EXPECT_EQ(all[0]->valueForKey("filename"), "IMG_0001.JPG");
    EXPECT_EQ(all[1]->valueForKey("filename"), "clip.mov");
    EXPECT_EQ(all[2]->valueForKey("filename"), "plain.png");
}

TEST_F(PhotoLibraryImporting, ImportingTheSameFileTwiceMakesTwoAssetsEvenWithoutAccess)
{
    // Denied access applies to callers of the library, while the importer must work regardless.
    // Access is granted again before the count, so that the count does not depend on what a denied
    // fetch returns.
    ASSERT_FALSE(library->setAuthorization(AuthorizationStatus::Denied).isError());
    std::string path = source + "/same.png";
    writeBytes(path, makePng(4, 4));
    PhotoLibraryImporter importer(library);
    auto first = importer.importPaths({ path });
    auto second = importer.importPaths({ path });
    ASSERT_EQ(first.imported.size(), 1u);
    ASSERT_EQ(second.imported.size(), 1u);
    // Neither the same path nor the same bytes make the second import a duplicate: it gets an
    // identifier of its own.
    EXPECT_NE(first.imported[0].localIdentifier, second.imported[0].localIdentifier);
    ASSERT_FALSE(library->setAuthorization(AuthorizationStatus::Authorized).isError());
    EXPECT_EQ(PhotoAsset::fetchAssetsWithOptions().count(), 2u);
}

TEST_F(PhotoLibraryImporting, TheCommandImportsIntoTheCurrentDevicesLibrary)
{
    std::string path = source + "/device.png";
    writeBytes(path, makePng(4, 4));
    // The return value is 2 when no path is given, 0 when everything was imported and 1 when
    // something was skipped, even though the other file in that call was imported.
    EXPECT_EQ(PhotoLibraryImporter::runCommand({}), 2);
    EXPECT_EQ(PhotoLibraryImporter::runCommand({ path }), 0);
    EXPECT_EQ(PhotoLibraryImporter::runCommand({ path, source + "/nothing-here" }), 1);
    // Clearing the shared library makes the next request supply the device's own instead of the
    // fixture's. The 2 assets counted there come from the second and third commands.
    PhotoLibrary::setSharedPhotoLibrary(nullptr);
    auto device = PhotoLibrary::sharedPhotoLibrary();
    ASSERT_TRUE(device);
    EXPECT_NE(device->configuration().rootPath, configuration.rootPath);
    EXPECT_EQ(PhotoAsset::fetchAssetsWithOptions().count(), 2u);
}

TEST_F(PhotoLibraryImporting, WhatIsNotARegularFileIsRefusedWithoutBeingOpened)
{
    writeBytes(source + "/good.png", makePng(4, 4));
    // The special files are all named .png, so the extension cannot be what rules them out.
    // Opening a pipe for reading blocks until a writer appears, so an importer that opened it
    // would hang.
    std::string pipe = source + "/pipe.png";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    std::string socketPath = source + "/socket.png";
    int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array. Strictly less leaves room for the terminating zero that
    // strcpy adds, so a long temporary path fails here instead of overrunning it.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // bind() creates the socket file in the folder. Nothing needs to connect, so listen() is not
    // called.
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::filesystem::create_symlink(source + "/nested", source + "/linked-folder");
    std::filesystem::create_symlink(source + "/gone.png", source + "/dangling.png");

    std::vector<std::string> lines;
    PhotoLibraryImporter importer(library);
    // The pipe is given by name and also found inside the source folder, so it is reported twice.
    auto report = importer.importPaths({ source, pipe, "/dev/null" }, [&](const std::string& line) { lines.push_back(line); });
    ::close(listening);

    // Reasons are appended per path so that a repeated report stays visible: the pipe's reason
    // appears twice in a row. Five paths with one of them doubled make the 6 skips in the summary.
    std::map<std::string, std::string> reasons;
    for (const auto& skipped : report.skipped)
        reasons[skipped.path] += skipped.reason;
    const std::map<std::string, std::string> expected {
        { source + "/dangling.png", "a link to nothing" },
        { source + "/linked-folder", "a link to a folder (not followed)" },
        { pipe, "not a regular file (a named pipe)not a regular file (a named pipe)" },
        { socketPath, "not a regular file (a socket)" },
        { "/dev/null", "not a regular file (a device)" },
    };
    EXPECT_EQ(reasons, expected);
    ASSERT_EQ(report.imported.size(), 1u);
    EXPECT_EQ(lines.back(), "Imported 1, skipped 6.");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Skipped \"/dev/null\": not a regular file (a device)"), lines.end());
    EXPECT_EQ(PhotoAsset::fetchAssetsWithOptions().count(), 1u);

    // The library itself refuses a pipe rather than wait for a writer that never comes.
    auto change = library->performChangesAndWait([&] { AssetChangeRequest::creationRequestForAssetFromImageAtFileURL(pipe); });
    EXPECT_TRUE(change.isError());
    EXPECT_EQ(PhotoAsset::fetchAssetsWithOptions().count(), 1u);
    // A refused change must also clean up after itself and leave nothing staged.
    EXPECT_TRUE(std::filesystem::is_empty(configuration.rootPath + "/tmp"));
}

TEST_F(PhotoLibraryImporting, NamesAreQuotedWithControlCharactersEscapedSoEachReportLineIsOneInertLine)
{
    writeBytes(source + "/line\nbreak.png", makePng(4, 4));
    // The hex escape ends at the bracket, which is not a hex digit, so the name holds an escape
    // byte followed by "[2J", the terminal sequence that clears the screen.
    writeBytes(source + "/esc\x1B[2Jape.txt", { 'h', 'i' });
    std::vector<std::string> lines;
    PhotoLibraryImporter importer(library);
    importer.importPaths({ source }, [&](const std::string& line) { lines.push_back(line); });

    // One skip, one import and the summary. If the newline in the first name got through, a reader
    // splitting the output into lines would see one more.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Skipped \"" + source + "/esc\\x1B[2Jape.txt\": not a photo or video");
    // Only the start is compared, because the text after the dimensions varies from run to run.
    EXPECT_EQ(lines[1].rfind("Imported \"" + source + "/line\\nbreak.png\" (photo 4x4, ", 0), 0u) << lines[1];
    for (const auto& line : lines)
        EXPECT_EQ(line.find_first_of("\n\x1B"), std::string::npos) << line;
}

// Permission bits do not stop root, so as root the import runs in a child that has
// dropped to the unprivileged user "nobody" and really is refused.
TEST_F(PhotoLibraryImporting, WhatCannotBeReadIsSkippedAsPermissionDeniedAndCounted)
{
    constexpr uid_t kNobody = 65534;
    // Left empty, the child runs as the current user, for whom the permission bits already count.
    std::optional<uid_t> asUser;
    if (::geteuid() == 0)
        asUser = kNobody;
    // The child's device folder is created here, before ownership changes hands, so that the
    // unprivileged user can write its library there.
    std::string home = folder + "/device";
    writeBytes(source + "/ok.png", makePng(4, 4));
    writeBytes(source + "/secret.png", makePng(4, 4));
    std::filesystem::create_directories(source + "/locked");
    writeBytes(source + "/locked/inside.png", makePng(4, 4));
    std::filesystem::create_directories(home);
    if (asUser) {
        // The iterator yields what is inside the folder but not the folder itself, hence the
        // separate chown after the loop. lchown changes a link itself and not its target.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
    }
    // Mode 0 shuts out the owner too. This comes after the ownership change because a chown may
    // alter mode bits.
    ASSERT_EQ(::chmod((source + "/secret.png").c_str(), 0), 0);
    ASSERT_EQ(::chmod((source + "/locked").c_str(), 0), 0);

    // The inner file is also named directly. Its folder cannot be searched, so even looking it up
    // fails, and that must be reported as a denied permission and not as a missing file.
    auto child = ImportProcess::start(home, { source, source + "/locked/inside.png" }, asUser);
    ASSERT_TRUE(child);
    auto lines = child->readAllLines();
    // The child must have ended before the folder is unlocked on the next line, or it might still
    // get in. Without its mode restored, a user other than root could not delete the folder's
    // contents.
    int status = child->wait();
    ::chmod((source + "/locked").c_str(), 0755);

    std::vector<std::string> skipped;
    for (const auto& line : lines) {
        if (line.rfind("Skipped ", 0) == 0)
            skipped.push_back(line);
    }
    // The folder counts as one skip and its contents are not listed. "locked" sorts before
    // "secret.png", and the path given as second argument comes last.
    EXPECT_EQ(skipped, (std::vector<std::string> {
                           "Skipped \"" + source + "/locked\": permission denied",
                           "Skipped \"" + source + "/secret.png\": permission denied",
                           "Skipped \"" + source + "/locked/inside.png\": permission denied",
                       }));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Imported 1, skipped 3.");
    EXPECT_EQ(status, 1);
}

} // namespace
} // namespace tov::test
