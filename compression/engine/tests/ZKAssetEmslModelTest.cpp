/*
 * Checks how a model takes its source values from a photo library asset and how it derives the bit
 * rate and the estimated file size. The fixture opens a test library, puts movies or photos into
 * it and fetches them back, since a model is built from a fetched asset. For a photo,
 * updateAssetModelValue fills the file size later, so that test has to run the main loop before
 * reading it. The last two tests need no library.
 */
#include "compression/engine/ZKAssetEmslModel.h"
#include "platform/photos/AssetResource.h"
#include "platform/photos/tests/PhotosTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class ZKAssetEmslModelTest : public tov::test::PhotoLibraryTest {
protected:
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        openLibrary();
    }

    std::shared_ptr<const tov::PhotoAsset> fetch(const std::string& identifier)
    {
        return tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier }).firstObject();
    }

    // Writes 320x240 pictures at 25 a second, so 50 frames last 2 seconds and 25 frames last 1.
    std::shared_ptr<const tov::PhotoAsset> importMovie(const std::string& name, int frames)
    {
        std::string path = folder + "/" + name;
        tov::test::writeMovie(path, 320, 240, 25, frames);
        return fetch(createAsset(path, true));
    }
};

} // namespace

TEST_F(ZKAssetEmslModelTest, AVideoModelGetsItsSizeAndBitRateFromTheLibrary)
{
    auto asset = importMovie("clip.mov", 50);
    ASSERT_TRUE(asset);
    auto resources = tov::AssetResource::assetResourcesForAsset(*asset);
    ASSERT_EQ(resources.size(), 1u);
    uint64_t bytes = resources.front().fileSize();
    ASSERT_GT(bytes, 0u);

    auto model = ZKAssetEmslModel::modelWithAsset(asset);
    EXPECT_EQ(model->asset, asset);
    EXPECT_EQ(model->videoCodec, 0);
    EXPECT_NEAR(model->duration, 2.0, 0.05);
    EXPECT_EQ(model->beforeVideoSize, (tov::Size { 320, 240 }));
    EXPECT_EQ(model->beforeVideoFileSize, bytes);
    // The expected value has to repeat the model's steps: the bits go through float before the
    // division, and the cast cuts the fraction off. Leaving out the float step could give a
    // different integer.
    EXPECT_EQ(model->beforeBitRate, static_cast<uint64_t>(static_cast<float>(bytes * 8) / asset->duration));
    EXPECT_EQ(model->outputFormat, "mp4");
    EXPECT_EQ(model->beforeFrameRate, -1);
    EXPECT_EQ(model->afterVideoSize, tov::Size {});
    EXPECT_EQ(model->afterBitRate, 0u);
    EXPECT_EQ(model->afterVideoFileSize, 0u);
    EXPECT_EQ(model->compressionQuality, 0.0f);
}

TEST_F(ZKAssetEmslModelTest, APhotoModelTakesItsFormatFromTheOriginalFileName)
{
    auto jpeg = tov::test::makeJpeg(64, 48);
    auto png = tov::test::makePng(64, 48);
    // The name decides, not the contents: the text after the last dot is compared without regard
    // to case, and whatever is not png becomes jpg here. So photo.png.jpeg gives jpg, and a file
    // named just png, with no dot, gives jpg although its bytes are PNG.
    struct Case {
        std::string name;
        const std::vector<uint8_t>& bytes;
        std::string format;
    } cases[] = {
        { "photo.png", png, "png" },
        { "SHOT.PNG", png, "png" },
        { "IMG_0001.HEIC", jpeg, "jpg" },
        { "photo.jpg", jpeg, "jpg" },
        { "photo.png.jpeg", jpeg, "jpg" },
        { "png", png, "jpg" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto asset = fetch(createAsset(writeFixture(c.name, c.bytes)));
        ASSERT_TRUE(asset);
        auto model = ZKAssetEmslModel::modelWithAsset(asset);
        EXPECT_EQ(model->outputFormat, c.format);
        EXPECT_EQ(model->beforeVideoFileSize, c.bytes.size());
        EXPECT_EQ(model->beforeVideoSize, (tov::Size { 64, 48 }));
        EXPECT_EQ(model->duration, 0.0);
        EXPECT_EQ(model->beforeBitRate, 0u);
        EXPECT_EQ(model->beforeFrameRate, -1);
    }
}

TEST_F(ZKAssetEmslModelTest, UpdatingAVideoModelResetsTheAfterValuesToTheSource)
{
    auto model = ZKAssetEmslModel::modelWithAsset(importMovie("clip.mp4", 25));
    model->afterVideoSize = { 10, 10 };
    model->afterBitRate = 1;
    model->trimBeginTime = 0.5f;
    model->trimDuration = 0.25;
    // Cleared so that the check below proves the update fills the size in again.
    model->beforeVideoSize = {};
    model->updateAssetModelValue();
    EXPECT_EQ(model->beforeVideoSize, (tov::Size { 320, 240 }));
    EXPECT_EQ(model->afterVideoSize, model->beforeVideoSize);
    EXPECT_GT(model->beforeBitRate, 0u);
    EXPECT_EQ(model->afterBitRate, model->beforeBitRate);
    // 0.125 turns bits into bytes. The estimate uses the full duration and not trimDuration: a
    // 1-second clip at 800,000 bit/s gives 100,000 bytes even with a 0.25-second trim set.
    EXPECT_EQ(model->afterVideoFileSize, static_cast<uint64_t>(model->duration * static_cast<double>(model->afterBitRate) * 0.125));
    EXPECT_EQ(model->trimBeginTime, 0.5f);
    EXPECT_EQ(model->trimDuration, 0.25);
}

TEST_F(ZKAssetEmslModelTest, UpdatingAPhotoModelFillsTheSizeWhenTheImageDataArrives)
{
    auto png = tov::test::makePng(64, 48);
    auto model = ZKAssetEmslModel::modelWithAsset(fetch(createAsset(writeFixture("photo.png", png))));
    // Zeroed so that the arrival of the image data can be seen: the size is still 0 right after
    // the update and is filled once the main loop runs.
    model->beforeVideoFileSize = 0;
    model->updateAssetModelValue();
    EXPECT_EQ(model->afterVideoSize, (tov::Size { 64, 48 }));
    EXPECT_EQ(model->beforeVideoFileSize, 0u);
    ASSERT_TRUE(tov::test::runMainUntil([&] { return model->beforeVideoFileSize != 0; }));
    EXPECT_EQ(model->beforeVideoFileSize, png.size());
    EXPECT_EQ(model->afterBitRate, 0u);
    EXPECT_EQ(model->afterVideoFileSize, 0u);
}

TEST(ZKAssetEmslModel, BitRateIsBitsInSinglePrecisionOverTheDurationAndZeroWithoutDuration)
{
    // In the second row 10,000,000 bits over 2.5 s give 4,000,000. Near 987 million, floats lie 64
    // apart, which is why the third row moves by 24. NaN compares false with zero, so a plain test
    // for a duration at or below zero would let it through, and the smallest denormal makes the
    // quotient infinite; both must give 0, since neither result can be cast to an integer.
    struct Case {
        uint64_t bytes;
        double duration;
        uint64_t bitRate;
    } cases[] = {
        { 1'000'000, 8, 1'000'000 },
        { 1'250'000, 2.5, 4'000'000 },
        // 987,654,312 bits is not a float: it is held as 987,654,336.
        { 123'456'789, 1, 987'654'336 },
        { 0, 10, 0 },
        { 1'000'000, 0, 0 },
        { 1'000'000, -1, 0 },
        { 1'000'000, std::numeric_limits<double>::quiet_NaN(), 0 },
        { 1'000'000, std::numeric_limits<double>::denorm_min(), 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes over " + std::to_string(c.duration) + " s");
        EXPECT_EQ(ZKAssetEmslModel::bitRateForFileSize(c.bytes, c.duration), c.bitRate);
    }
}

TEST(ZKAssetEmslModel, DescribesItsSizesAndRates)
{
    auto model = ZKAssetEmslModel::create();
    model->beforeVideoSize = { 1080, 1920 };
    model->beforeBitRate = 10'000'000;
    model->beforeVideoFileSize = 75'000'000;
    model->afterVideoSize = { 720, 1280 };
    model->afterBitRate = 5'000'000;
    model->afterVideoFileSize = 38'460'000;
    EXPECT_EQ(model->description(),
        "_beforeVideoSize: {1080, 1920}, _beforeBitRate: 10000000, _beforeVideoFileSize: 75000000, "
        "_afterVideoSize: {720, 1280}, _afterBitRate: 5000000, _afterVideoFileSize: 38460000");
}
