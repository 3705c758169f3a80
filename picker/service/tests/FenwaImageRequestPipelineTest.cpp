/*
 * Checks the requests the picker makes for images and file data, and the scaling done on images
 * already in memory. The library tests write a small JPEG, add it to a test library, fetch it back
 * as an asset and run the main queue until the answer arrives. The remaining tests need no
 * library: they cover null assets, byte counts without assets, and scaling. A null asset gives
 * back kNoRequest and its completion is not called.
 */
#include "picker/service/FenwaImageRequestPipeline.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/photos/tests/PhotosTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Pipeline = FenwaImageRequestPipeline;

class PipelineLibrary : public tov::test::PhotoLibraryTest {
protected:
    // The base fixture has to be set up before the library can be opened.
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        openLibrary();
    }
    // Writes the JPEG as a fixture file, adds it to the library and fetches the new asset by its
    // identifier, so callers get a real library record. Without an orientation the EXIF field
    // stays unset.
    std::shared_ptr<const tov::PhotoAsset> addJpeg(const std::string& name, int width, int height, std::optional<int> orientation = {})
    {
        tov::test::ExifFields fields;
        fields.orientation = orientation;
        const auto identifier = createAsset(writeFixture(name, tov::test::makeJpeg(width, height, fields)));
        return tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier }).firstObject();
    }
};

TEST_F(PipelineLibrary, AnOriginalPhotoIsDecodedOnMainAndTurnedUprightOnlyWhenAsked)
{
    // Stored 40 x 30, shown turned a quarter (EXIF orientation 6): 30 x 40 upright.
    const auto turned = addJpeg("turned.jpg", 40, 30, 6);
    struct Case {
        bool fixUpright;
        tov::ImageOrientation orientation;
    };
    // EXIF orientation 6 is Right. With the fix the pixels are redrawn and marked Up; without it
    // they stay as stored and keep the mark.
    const Case cases[] = { { true, tov::ImageOrientation::Up }, { false, tov::ImageOrientation::Right } };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.fixUpright);
        // The completion writes to these locals by reference, so the test has to wait for it
        // before they go out of scope.
        std::shared_ptr<tov::Image> delivered;
        bool onMain = false;
        const auto id = Pipeline::requestOriginalPhoto(turned, testCase.fixUpright, nullptr,
            [&](std::shared_ptr<tov::Image> image, const tov::RequestInfo&, bool) {
                onMain = tov::DispatchQueue::main()->isCurrent();
                delivered = std::move(image);
            });
        EXPECT_NE(id, Pipeline::kNoRequest);
        // Waiting needs the main queue to run, as the answer is delivered there. The assertion
        // also keeps the lines below from using a null image.
        ASSERT_TRUE(tov::test::runMainUntil([&] { return delivered != nullptr; }));
        EXPECT_TRUE(onMain);
        EXPECT_EQ(delivered->orientation(), testCase.orientation);
        // Size takes the orientation into account: 40 x 30 marked Right measures 30 x 40, the same
        // as the redrawn image.
        EXPECT_EQ(delivered->size(), (tov::Size { 30, 40 })) << "either way it reads upright";
    }
}

TEST_F(PipelineLibrary, OriginalDataIsTheStoredFile)
{
    const auto photo = addJpeg("photo.jpg", 24, 16);
    std::optional<std::vector<uint8_t>> delivered;
    Pipeline::requestOriginalData(photo, nullptr, [&](std::vector<uint8_t> data, const tov::RequestInfo&, bool degraded) {
        EXPECT_FALSE(degraded);
        delivered = std::move(data);
    });
    ASSERT_TRUE(tov::test::runMainUntil([&] { return delivered.has_value(); }));
    // Compares byte for byte with the fixture, so a file that was decoded and encoded again would
    // fail.
    EXPECT_EQ(*delivered, tov::test::readBytes(folder + "/photo.jpg"));
}

TEST(FenwaImageRequestPipeline, NoAssetMakesNoRequestAndABareByteCountAnswersAtOnce)
{
    int completions = 0;
    EXPECT_EQ(Pipeline::requestDisplayImage(
                  nullptr, {}, [&](auto, const auto&, bool) { ++completions; }, nullptr),
        Pipeline::kNoRequest);
    EXPECT_EQ(Pipeline::requestImageData(
                  nullptr, [&](auto, const auto&, int, const auto&) { ++completions; }, nullptr),
        Pipeline::kNoRequest);
    EXPECT_EQ(Pipeline::requestOriginalPhoto(nullptr, true, nullptr, [&](auto, const auto&, bool) { ++completions; }), Pipeline::kNoRequest);
    EXPECT_EQ(Pipeline::requestOriginalData(nullptr, nullptr, [&](auto, const auto&, bool) { ++completions; }), Pipeline::kNoRequest);
    EXPECT_EQ(completions, 0);

    // Models without assets count nothing, and the count still completes, once.
    std::vector<std::string> answers;
    // One entry is null and the other is a model whose asset is null; both must be passed over
    // without being used.
    Pipeline::countBytes({ nullptr, ZKOSFenwaAssetIccpModel::modelWithAssetType(nullptr, FenwaAssetModelMediaType::Photo) },
        [&](std::string text) { answers.push_back(std::move(text)); });
    // The main queue is not run in between, so the answer must have come before countBytes
    // returned. Comparing with a list of one also rules out a second answer.
    EXPECT_EQ(answers, (std::vector<std::string> { "0B" }));
}

// An image that already fits comes back as the same object, not a copy: asking 80 x 60 of a 40 x
// 30 image returns it untouched. A smaller size is taken literally, so 39 x 10 does not keep the
// proportions.
TEST(FenwaImageRequestPipeline, ScalingOnlyEverShrinks)
{
    const auto image = tov::test::makeImage(40, 30);
    struct Case {
        tov::Size size;
        bool same;
        tov::Size expected;
    };
    const Case cases[] = {
        { { 20, 15 }, false, { 20, 15 } },
        { { 39, 10 }, false, { 39, 10 } }, // drawn at exactly the size asked
        { { 40, 30 }, true, { 40, 30 } },
        { { 80, 60 }, true, { 40, 30 } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.size.width);
        const auto scaled = Pipeline::scaleImageToSize(image, testCase.size);
        ASSERT_NE(scaled, nullptr);
        EXPECT_EQ(scaled == image, testCase.same);
        EXPECT_EQ(scaled->size(), testCase.expected);
    }
    EXPECT_EQ(Pipeline::scaleImageToSize(nullptr, { 10, 10 }), nullptr);
    EXPECT_EQ(Pipeline::redrawUpright(image), image) << "an upright image is not redrawn";
}

}
