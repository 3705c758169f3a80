/*
 * Tests writing an asset's stored bytes out to a file, both for a local resource and for one that
 * is only in the cloud. The write helper turns the manager's completion callback into a return
 * value, so each test reads as plain calls followed by checks on the destination file.
 */
#include "PhotosTestSupport.h"

#include "platform/photos/AssetResource.h"
#include "platform/photos/AssetResourceManager.h"

#include <future>

namespace tov::test {

namespace {

class ResourceWriting : public PhotoLibraryTest {
protected:
    // Waits for the completion callback and returns its error. An empty result means success, so
    // EXPECT_FALSE(write(...)) expects the write to work.
    std::optional<Error> write(const AssetResource& resource, const std::string& destination, bool network = false)
    {
        std::promise<std::optional<Error>> done;
        AssetResourceRequestOptions options;
        options.networkAccessAllowed = network;
        AssetResourceManager::defaultManager()->writeDataForAssetResource(resource, destination, options,
            [&](std::optional<Error> error) { done.set_value(error); });
        auto result = done.get_future();
        // The future is polled with a zero timeout inside runMainUntil, not waited on directly, so
        // that main-thread work can go on while the write is pending.
        EXPECT_TRUE(runMainUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return result.get();
    }
};

TEST_F(ResourceWriting, WritesTheOriginalBytesToANewFileAndNeverOverwrites)
{
    openLibrary();
    auto bytes = makeJpeg(16, 12);
    std::string identifier = createAsset(writeFixture("IMG_0001.JPG", bytes));
    auto resources = AssetResource::assetResourcesForAsset(*PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier })[0]);
    ASSERT_EQ(resources.size(), 1u);
    std::string destination = folder + "/out.jpg";
    EXPECT_FALSE(write(resources[0], destination));
    EXPECT_EQ(readBytes(destination), bytes);

    // Other contents than the JPEG's, so that an overwrite would show in the bytes and not just in
    // the returned error.
    writeBytes(destination, { 'k', 'e', 'e', 'p' });
    EXPECT_TRUE(write(resources[0], destination));
    EXPECT_EQ(readBytes(destination), (std::vector<uint8_t> { 'k', 'e', 'e', 'p' }));
}

TEST_F(ResourceWriting, ACloudOnlyResourceNeedsNetworkAccess)
{
    openLibrary();
    std::string identifier = createAsset(writeFixture("far.png", makePng(4, 4)));
    // The asset is created while the library is still local; the second openLibrary then applies
    // the cloud settings to it.
    configuration.cloudOnlyEverything = true;
    configuration.cloudDownloadSeconds = 0;
    openLibrary();
    auto resource = AssetResource::assetResourcesForAsset(*PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier })[0])[0];
    auto refused = write(resource, folder + "/a.png");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, PhotosErrorCode::NetworkAccessRequired);
    // A refusal must not leave even an empty file at the destination.
    EXPECT_FALSE(std::filesystem::exists(folder + "/a.png"));
    // The same resource with network access allowed, written to a new name so that the refused
    // attempt cannot affect it.
    EXPECT_FALSE(write(resource, folder + "/b.png", true));
    EXPECT_EQ(readBytes(folder + "/b.png"), readBytes(folder + "/far.png"));
}

} // namespace
} // namespace tov::test
