/*
 * Checks what opening a library does when its files and its index no longer agree. The usual
 * course is to import through a normal library, close it, change files beneath its root, open it
 * again and compare rows and files. Media without a row is given one, leftovers of a dead change
 * are removed, files of other programs stay, and an index that cannot be read stops the opening.
 * Stored paths have to be looked up before closing, because the library itself supplies them.
 */
#include "PhotosTestSupport.h"

#include "platform/foundation/Sandbox.h"
#include "platform/photos/PhotoLibraryImporter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utime.h>

namespace tov::test {

namespace {

class PhotoLibraryRecovery : public PhotoLibraryTest {
protected:
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        openLibrary();
    }
    // Lets go of both the shared reference and the fixture's own, as either could keep the library
    // open while a test edits its files. Until openLibrary() runs again, the helpers that fetch
    // must not be called.
    void closeLibrary()
    {
        PhotoLibrary::setSharedPhotoLibrary(nullptr);
        library.reset();
    }
    std::string root() const { return configuration.rootPath; }
    // Needs an open library and an identifier that it knows, because the first result is taken
    // directly.
    std::string storedPath(const std::string& identifier)
    {
        return library->storedFilePath(PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier })[0]->record());
    }
    // Finds an asset by file name and returns null if there is none. It serves for assets that the
    // library adopted by itself, whose identifiers the test cannot know.
    std::shared_ptr<const PhotoAsset> assetNamed(const std::string& name)
    {
        for (const auto& asset : PhotoAsset::fetchAssetsWithOptions()) {
            if (asset->valueForKey("filename") == name)
                return asset;
        }
        return nullptr;
    }
};

// Lists one level of a folder, with subfolders and dot files included. A set is used because
// directory order is unspecified.
std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST_F(PhotoLibraryRecovery, ALibraryWhoseIndexWasDeletedOrEmptiedIsRebuiltFromItsFiles)
{
    for (bool emptied : { false, true }) {
        SCOPED_TRACE(emptied ? "emptied index" : "deleted index");
        // Both rounds start from nothing. The library is closed before its folder is deleted, and
        // opening it again creates a fresh one.
        closeLibrary();
        std::filesystem::remove_all(root());
        openLibrary();
        std::string photo = createAsset(writeFixture("IMG_0001.JPG", makeJpeg(64, 48, { .dateTimeOriginal = "2023:05:01 14:34:56", .offsetTimeOriginal = "+02:00" })));
        std::string plain = createAsset(writeFixture("plain.png", makePng(10, 20)));
        std::string movie = folder + "/clip.mov";
        writeMovie(movie, 32, 24, 10, 10, { { "creation_time", "2022-01-02T03:04:05.000000Z" } });
        movie = createAsset(movie, true);
        // Remembers the stored files by path and content, so that the rebuild can be shown to have
        // left them in place, byte for byte.
        std::map<std::string, std::vector<uint8_t>> stored;
        for (const auto& identifier : { photo, plain, movie })
            stored[storedPath(identifier)] = readBytes(storedPath(identifier));
        // A file without a date of its own is dated from its file time, as an import is.
        struct utimbuf times {
            1600000000, 1600000000
        };
        // Set on the stored copy, because that is the file a rebuild reads. The test's own copy
        // outside the library plays no part.
        ASSERT_EQ(::utime(storedPath(plain).c_str(), &times), 0);
        closeLibrary();

        std::string index = root() + "/Photos.sqlite";
        if (emptied) {
            // Opening with trunc cuts the file to zero bytes, and the stream closes at the end of
            // this branch, before the library is opened again.
            std::ofstream truncate(index, std::ios::trunc);
        } else {
            ASSERT_TRUE(std::filesystem::remove(index));
        }
        openLibrary();

        for (const auto& [path, bytes] : stored)
            EXPECT_EQ(readBytes(path), bytes) << path;
        // The assets are recognized by media type and date, not by the identifiers from before,
        // which were recorded in the lost index.
        auto assets = PhotoAsset::fetchAssetsWithOptions();
        ASSERT_EQ(assets.count(), 3u);
        std::map<AssetMediaType, std::vector<double>> dates;
        for (const auto& asset : assets)
            dates[asset->mediaType].push_back(asset->creationDate.value_or(0));
        // The order in which a rebuild adds files is not part of the contract, so the dates are
        // sorted first: the file time 1600000000, then 1682944496, which is 14:34:56 at +02:00.
        std::sort(dates[AssetMediaType::Image].begin(), dates[AssetMediaType::Image].end());
        EXPECT_EQ(dates[AssetMediaType::Image], (std::vector<double> { 1600000000.0, 1682944496.0 }));
        EXPECT_EQ(dates[AssetMediaType::Video], (std::vector<double> { 1641092645.0 }));
        for (const auto& asset : assets)
            EXPECT_TRUE(std::filesystem::exists(library->storedFilePath(asset->record())));
    }
}

// The command that used to delete every media file of such a library.
TEST_F(PhotoLibraryRecovery, ImportingNothingIntoALibraryWithoutIndexDeletesNothing)
{
    std::string png = writeFixture("device.png", makePng(4, 4));
    // This import creates the current device's library, which is separate from the one the fixture
    // opened.
    ASSERT_EQ(PhotoLibraryImporter::runCommand({ png }), 0);
    std::string photos = Sandbox::current()->photosDirectory().string();
    auto media = namesIn(photos + "/media");
    ASSERT_EQ(media.size(), 1u);
    {
        std::ofstream truncate(photos + "/Photos.sqlite", std::ios::trunc);
    }

    // The path does not exist, so the command returns 1 for a skipped file. What matters is that
    // it opens the library on the way, and that is the moment when media without rows could be
    // lost.
    EXPECT_EQ(PhotoLibraryImporter::runCommand({ "/nonexistent" }), 1);
    EXPECT_EQ(namesIn(photos + "/media"), media);
    // A newly opened library must list the photo, so the file has not merely survived but has a
    // row again.
    PhotoLibrary::setSharedPhotoLibrary(nullptr);
    ASSERT_TRUE(PhotoLibrary::sharedPhotoLibrary());
    EXPECT_EQ(PhotoAsset::fetchAssetsWithOptions().count(), 1u);
}

TEST_F(PhotoLibraryRecovery, OnlyWhatAnInterruptedChangeJournaledIsSwept)
{
    createAsset(writeFixture("kept.png", makePng(4, 4)));
    closeLibrary();
    // A change killed after moving its file into media/ and before its commit: its
    // locked-by-nobody staging folder, the journal naming that file, a staged copy.
    std::string dead = root() + "/tmp/5E1F0000-0000-4000-8000-000000000001.staging";
    std::filesystem::create_directories(dead);
    // The journal has two lines, 0B0B.png and ../outside. The second leads out of media/ to a file
    // that exists, so following it blindly would delete something that is not the library's.
    writeBytes(dead + "/journal", { '0', 'B', '0', 'B', '.', 'p', 'n', 'g', '\n', '.', '.', '/', 'o', 'u', 't', 's', 'i', 'd', 'e', '\n' });
    writeBytes(dead + "/0B0B", makePng(4, 4));
    writeBytes(root() + "/media/0B0B.png", makePng(4, 4));
    writeBytes(root() + "/outside", { 'x' });
    // A staged copy as earlier versions named them.
    writeBytes(root() + "/tmp/0A0A0A0A-0000-4000-8000-000000000000", makePng(4, 4));
    // A change still running in another process holds its folder locked.
    std::string live = root() + "/tmp/5E1F0000-0000-4000-8000-000000000002.staging";
    std::filesystem::create_directories(live);
    writeBytes(live + "/0C0C", makePng(4, 4));
    // flock belongs to the open file description, so a lock taken through this descriptor also
    // conflicts with one the library tries through its own, even within one process. That lets the
    // test play the other process. The descriptor must stay open until the library has been
    // opened.
    int liveLock = ::open(live.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(liveLock, LOCK_EX), 0);
    // What is no change's: a photo that lost its row, files of other programs.
    writeBytes(root() + "/media/holiday.png", makePng(6, 4));
    // Neither of these is media, so they can be neither adopted nor swept.
    writeBytes(root() + "/media/notes.txt", { 'h', 'i' });
    writeBytes(root() + "/media/.hidden", { 'h', 'i' });
    writeBytes(root() + "/tmp/keep.txt", { 'h', 'i' });

    openLibrary();
    ::close(liveLock);

    EXPECT_FALSE(std::filesystem::exists(root() + "/media/0B0B.png"));
    EXPECT_FALSE(std::filesystem::exists(dead));
    // The dead folder and the loose staged copy are gone, while the locked folder and the foreign
    // file remain.
    EXPECT_EQ(namesIn(root() + "/tmp"), (std::set<std::string> { "5E1F0000-0000-4000-8000-000000000002.staging", "keep.txt" }));
    EXPECT_TRUE(std::filesystem::exists(live + "/0C0C"));
    EXPECT_TRUE(std::filesystem::exists(root() + "/outside"));
    EXPECT_TRUE(std::filesystem::exists(root() + "/media/notes.txt"));
    EXPECT_TRUE(std::filesystem::exists(root() + "/media/.hidden"));
    // kept.png and the adopted holiday.png make 2. The journaled 0B0B.png was a valid image as
    // well, so adopting it before the sweep would have given 3.
    ASSERT_EQ(PhotoAsset::fetchAssetsWithOptions().count(), 2u);
    auto holiday = assetNamed("holiday.png");
    ASSERT_TRUE(holiday);
    EXPECT_EQ(holiday->pixelWidth, 6);
    // An adopted file stays under the name it has. Only an import gives the stored copy a
    // generated name.
    EXPECT_EQ(library->storedFilePath(holiday->record()), root() + "/media/holiday.png");
}

TEST_F(PhotoLibraryRecovery, AFileLeftInTheOtherFolderByAKilledCloudMoveIsFoundAgain)
{
    std::string identifier = createAsset(writeFixture("moved.png", makePng(4, 4)));
    std::string name = std::filesystem::path(storedPath(identifier)).filename().string();
    closeLibrary();
    // Moves the file while the row still places it in media/, the state left when a move is cut
    // off between the rename and the update of the index.
    std::filesystem::rename(root() + "/media/" + name, root() + "/offloaded/" + name);

    openLibrary();
    // The old identifier must still work and the total must stay 1: the existing row is matched to
    // the file again, and no second asset is made for it.
    auto asset = PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier });
    ASSERT_EQ(asset.count(), 1u);
    EXPECT_TRUE(std::filesystem::exists(library->storedFilePath(asset[0]->record())));
    EXPECT_EQ(PhotoAsset::fetchAssetsWithOptions().count(), 1u);
}

TEST_F(PhotoLibraryRecovery, AnIndexThatCannotBeReadIsRefusedByNameAndNothingIsTouched)
{
    std::string identifier = createAsset(writeFixture("kept.png", makePng(4, 4)));
    std::string stored = storedPath(identifier);
    closeLibrary();
    // Unlike an empty file, which SQLite accepts as a new database, 8192 bytes without its header
    // are not a database at all. Such an index is refused and not rebuilt.
    std::vector<uint8_t> garbage(8192, 'g');
    writeBytes(root() + "/Photos.sqlite", garbage);

    // Opened directly instead of through the fixture, because the error itself is examined. Its
    // message has to contain the full path of the index.
    auto opened = PhotoLibrary::open(configuration);
    ASSERT_TRUE(opened.isError());
    std::string message = opened.error().localizedDescription();
    EXPECT_NE(message.find(root() + "/Photos.sqlite"), std::string::npos) << message;
    EXPECT_TRUE(std::filesystem::exists(stored));
    // The unreadable index must keep its bytes, so that whatever can still be recovered from it is
    // not overwritten.
    EXPECT_EQ(readBytes(root() + "/Photos.sqlite"), garbage);
}

} // namespace
} // namespace tov::test
