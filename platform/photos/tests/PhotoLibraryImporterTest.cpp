#include "PhotosTestSupport.h"

#include "platform/photos/PhotoLibraryImporter.h"

#include <utime.h>

namespace tov::test {

namespace {

class PhotoLibraryImporting : public PhotoLibraryTest {
protected:
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        openLibrary();
        source = folder + "/camera";
        std::filesystem::create_directories(source + "/nested");
    }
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
    writeBytes(source + "/IMG_0001.JPG", makeJpeg(64, 48, { .dateTimeOriginal = "2023:05:01 14:34:56", .offsetTimeOriginal = "+02:00", .latitude = 48.8584, .longitude = -2.2945 }));
    writeBytes(source + "/nested/plain.png", makePng(10, 20));
    struct utimbuf times {
        1600000000, 1600000000
    };
    ASSERT_EQ(::utime((source + "/nested/plain.png").c_str(), &times), 0);
    writeMovie(source + "/clip.mov", 32, 24, 10, 10, { { "creation_time", "2022-01-02T03:04:05.000000Z" }, { "location", "+37.3318-122.0312/" } });
    writeBytes(source + "/notes.txt", { 'h', 'i' });
    auto truncated = makeJpeg(64, 48);
    truncated.resize(truncated.size() / 3);
    writeBytes(source + "/broken.jpg", truncated);
    writeBytes(source + "/.hidden.png", makePng(4, 4));

    std::vector<std::string> lines;
    PhotoLibraryImporter importer(library);
    auto report = importer.importPaths({ source, folder + "/missing.jpg" }, [&](const std::string& line) { lines.push_back(line); });

    ASSERT_EQ(report.imported.size(), 3u);
    ASSERT_EQ(report.skipped.size(), 3u);
    std::set<std::string> skippedNames;
    for (const auto& skipped : report.skipped)
        skippedNames.insert(std::filesystem::path(skipped.path).filename().string());
    EXPECT_EQ(skippedNames, (std::set<std::string> { "notes.txt", "broken.jpg", "missing.jpg" }));
    EXPECT_EQ(lines.back(), "Imported 3, skipped 3.");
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
    EXPECT_EQ(movie->creationDate, 1641092645.0);
    ASSERT_TRUE(movie->location);
    EXPECT_NEAR(movie->location->latitude, 37.3318, 1e-4);
    EXPECT_NEAR(movie->location->longitude, -122.0312, 1e-4);
    // Import order is file-name order within a folder, nested folders in turn.
    auto all = PhotoAsset::fetchAssetsWithOptions();
    ASSERT_EQ(all.count(), 3u);
    EXPECT_EQ(all[0]->valueForKey("filename"), "IMG_0001.JPG");
    EXPECT_EQ(all[1]->valueForKey("filename"), "clip.mov");
    EXPECT_EQ(all[2]->valueForKey("filename"), "plain.png");
}

TEST_F(PhotoLibraryImporting, ImportingTheSameFileTwiceMakesTwoAssetsEvenWithoutAccess)
{
    ASSERT_FALSE(library->setAuthorization(AuthorizationStatus::Denied).isError());
    std::string path = source + "/same.png";
    writeBytes(path, makePng(4, 4));
    PhotoLibraryImporter importer(library);
    auto first = importer.importPaths({ path });
    auto second = importer.importPaths({ path });
    ASSERT_EQ(first.imported.size(), 1u);
    ASSERT_EQ(second.imported.size(), 1u);
    EXPECT_NE(first.imported[0].localIdentifier, second.imported[0].localIdentifier);
    ASSERT_FALSE(library->setAuthorization(AuthorizationStatus::Authorized).isError());
    EXPECT_EQ(PhotoAsset::fetchAssetsWithOptions().count(), 2u);
}

TEST_F(PhotoLibraryImporting, TheCommandImportsIntoTheCurrentDevicesLibrary)
{
    std::string path = source + "/device.png";
    writeBytes(path, makePng(4, 4));
    EXPECT_EQ(PhotoLibraryImporter::runCommand({}), 2);
    EXPECT_EQ(PhotoLibraryImporter::runCommand({ path }), 0);
    EXPECT_EQ(PhotoLibraryImporter::runCommand({ path, source + "/nothing-here" }), 1);
    PhotoLibrary::setSharedPhotoLibrary(nullptr);
    auto device = PhotoLibrary::sharedPhotoLibrary();
    ASSERT_TRUE(device);
    EXPECT_NE(device->configuration().rootPath, configuration.rootPath);
    EXPECT_EQ(PhotoAsset::fetchAssetsWithOptions().count(), 2u);
}

} // namespace
} // namespace tov::test
