/*
 * Checks how GIF data is thinned into a preview animation and how bundle images are cached. The
 * GIF tests encode frames of known colours, decode them once in full as a reference and once
 * through MyBundle, then compare frames and durations. The frame budget lives in the shared
 * config, so the fixture puts it back after each test. The bundle test writes its own image folder
 * and points the main bundle at it for the length of the test.
 */
#include "picker/screens/UIImageMyBundle.h"
#include "picker/screens/tests/PickerGifFixture.h"
#include "picker/service/FenwaImagePickerConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/BitmapContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// The colour at the middle of an image, as the preview would draw it.
uint32_t middlePixel(const tov::Image& image)
{
    // Rows are stride bytes apart, which may be more than width x 4, so the row is found in bytes
    // and only then read as 32-bit pixels. For an 8 x 8 frame this is row 4, column 4.
    const auto* row = reinterpret_cast<const uint32_t*>(image.data() + static_cast<size_t>(image.pixelHeight() / 2) * image.stride());
    return row[image.pixelWidth() / 2];
}

class GifPreviewDecoding : public ::testing::Test {
protected:
    // The config is shared by the whole process, and a case's small budget would otherwise carry
    // over into later tests.
    void TearDown() override { FenwaImagePickerConfig::sharedInstance()->setGifPreviewMaxImagesCount(50); }
};

TEST_F(GifPreviewDecoding, KeepsEveryStepthFrameAndWeightsItsDelay)
{
    struct Case {
        size_t frames;
        int delayCentiseconds;
        int64_t maxImages;
        size_t expectedStep;
        double expectedWeight;
    };
    // The step is the frame count divided by the budget, rounded to the nearest whole number and
    // at least 1; the weight is the step, capped at 3. The last case gives (120 + 5) / 10 = 12 and
    // so a weight of 3.
    const Case cases[] = {
        { 120, 5, 50, 2, 2 }, // (120 + 25) / 50
        { 400, 5, 50, 8, 3 }, // the weight stops at three
        { 10, 5, 50, 1, 1 }, // fewer frames than half the budget: all kept
        { 74, 5, 50, 1, 1 }, // 74 + 25 is still below 2 x 50: step 1
        { 120, 5, 0, 2, 2 }, // no budget configured means 50
        { 120, 4, 10, 12, 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, budget " << c.maxImages);
        FenwaImagePickerConfig::sharedInstance()->setGifPreviewMaxImagesCount(c.maxImages);
        const auto data = picker_test::makeAnimatedGif(c.frames, { c.delayCentiseconds });
        const auto source = tov::Image::fromData(data).releaseValue();
        // The reference must hold each encoded frame, because the loop below indexes it by
        // multiples of the step.
        ASSERT_EQ(source->images().size(), c.frames);

        const auto gif = MyBundle::fenwa_animatedGIFWithData(data);
        ASSERT_TRUE(gif && gif->isAnimated());
        // Rounded up, since frame 0 is kept and a last partial step still gives a frame: 120
        // frames at step 12 give 131 / 12 = 10.
        const size_t kept = (c.frames + c.expectedStep - 1) / c.expectedStep;
        ASSERT_EQ(gif->images().size(), kept);
        for (size_t j = 0; j < kept; ++j)
            ASSERT_EQ(middlePixel(*gif->images()[j]), middlePixel(*source->images()[j * c.expectedStep])) << "kept frame " << j;
        // Up to step 3 the weight makes up for the dropped frames: 60 x 0.05 x 2 = 6 seconds, as
        // long as the 120 source frames. Beyond that the preview runs shorter: 400 frames last 20
        // seconds, their preview 50 x 0.05 x 3 = 7.5.
        EXPECT_NEAR(gif->duration(), kept * c.delayCentiseconds / 100.0 * c.expectedWeight, 1e-4);
        EXPECT_EQ(gif->images().front()->scale(), tov::Device::current().scale);
    }
}

TEST_F(GifPreviewDecoding, AHundredthOfASecondCountsAsATenth)
{
    const auto data = picker_test::makeAnimatedGif(10, { 1 });
    const auto source = tov::Image::fromData(data).releaseValue();
    EXPECT_FLOAT_EQ(MyBundle::fenwa_frameDurationAtIndexSource(0, *source), 0.1f);
    const auto gif = MyBundle::fenwa_animatedGIFWithData(data);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->images().size(), 10u);
    // Ten frames at 0.1 second each; taken literally, the delays would add up to only 0.1.
    EXPECT_NEAR(gif->duration(), 1.0, 1e-4);

    // Two hundredths is a real delay and stays as it is.
    const auto fast = tov::Image::fromData(picker_test::makeAnimatedGif(3, { 2 })).releaseValue();
    EXPECT_FLOAT_EQ(MyBundle::fenwa_frameDurationAtIndexSource(1, *fast), 0.02f);
}

TEST_F(GifPreviewDecoding, StillDataGivesAPlainImageAndNothingGivesNull)
{
    // One frame is not an animation even though the data is a GIF.
    const auto single = MyBundle::fenwa_animatedGIFWithData(picker_test::makeAnimatedGif(1, { 10 }));
    ASSERT_TRUE(single);
    EXPECT_FALSE(single->isAnimated());
    EXPECT_EQ(single->size(), (tov::Size { 8, 8 }));

    auto context = tov::BitmapContext::create({ 6, 4 }).releaseValue();
    const auto png = context->makeImage()->pngData().releaseValue();
    const auto still = MyBundle::fenwa_animatedGIFWithData(png);
    ASSERT_TRUE(still);
    EXPECT_EQ(still->size(), (tov::Size { 6, 4 }));

    EXPECT_EQ(MyBundle::fenwa_animatedGIFWithData({}), nullptr);
    // A proper GIF signature followed by too few bytes for the header that must come next, so
    // looking at the signature alone would not be enough.
    const std::vector<uint8_t> garbage { 'G', 'I', 'F', '8', '9', 'a', 1, 2, 3 };
    EXPECT_EQ(MyBundle::fenwa_animatedGIFWithData(garbage), nullptr);
}

}

TEST(BundleImages, EachFileIsDecodedOnceAndTheKeptImagesStayBounded)
{
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("picker-bundle-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Six more than the cache may hold, so the limit is really reached.
    const size_t files = MyBundle::kMaxCachedBundleImages + 6;
    for (size_t i = 0; i < files; ++i) {
        auto bitmap = tov::BitmapContext::create({ 4, 4 }, 1).releaseValue();
        bitmap->fillRect(tov::Rect(0, 0, 4, 4), tov::Color(0.01 * static_cast<double>(i), 0.2, 0.3));
        const auto bytes = bitmap->makeImage()->pngData().releaseValue();
        std::ofstream(folder / ("shape" + std::to_string(i) + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Must come before the first lookup, which searches the main bundle.
    tov::Bundle::setMainBundlePath(folder.string());
    // A cell asks for its icons every time it shows an item: the same image comes back.
    const auto first = MyBundle::fenwa_imageNamedFromMyBundle("shape0");
    ASSERT_NE(first, nullptr);
    // Compares pointers, so a second decode with equal pixels would fail.
    EXPECT_EQ(MyBundle::fenwa_imageNamedFromMyBundle("shape0"), first);
    // Goes past the limit on purpose: a lookup must still give an image when the cache has no room
    // left.
    for (size_t i = 0; i < files; ++i)
        EXPECT_NE(MyBundle::fenwa_imageNamedFromMyBundle("shape" + std::to_string(i)), nullptr) << i;
    EXPECT_LE(MyBundle::fenwa_cachedBundleImageCount(), MyBundle::kMaxCachedBundleImages);
    // The override is cleared before the folder it points to is deleted.
    tov::Bundle::setMainBundlePath(std::nullopt);
    std::filesystem::remove_all(folder);
}
