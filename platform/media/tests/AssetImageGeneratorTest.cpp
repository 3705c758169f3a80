/*
 * Asks the image generator for pictures of generated clips and identifies them by the frame number
 * drawn into them, the reported actual time, or a coloured corner marker. Most tests call
 * copyCGImageAtTime repeatedly on one generator while changing its tolerances, size limit or
 * transform setting, since state kept between calls is where a wrong picture could come from. The
 * batch test uses the asynchronous call instead and collects answers under a mutex until the
 * expected number has arrived.
 */
#include "MediaFixtures.h"

#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/media/MediaError.h"

#include <gtest/gtest.h>
#include <mutex>

namespace tov {
namespace {

// A 2 s clip at 30 fps with a key frame every 0.5 s and its frame numbers drawn in;
// reordered, with B frames (pictures shown in another order than decoded).
std::shared_ptr<Asset> numberedClip(bool reordered = false)
{
    test::ClipSpec spec;
    spec.width = 320;
    spec.height = 180;
    spec.seconds = 2.0;
    spec.maxKeyFrameInterval = 15;
    spec.frameNumber = true;
    if (reordered)
        spec.allowFrameReordering = true;
    // The two variants have different file names, so a test that made both would not overwrite one
    // with the other.
    return Asset::createWithURL(test::makeClip(reordered ? "reordered.mp4" : "numbered.mp4", spec));
}

TEST(AssetImageGenerator, ZeroToleranceGivesTheExactPictureAndAToleranceAKeyFrame)
{
    auto generator = AssetImageGenerator::create(numberedClip());
    generator->requestedTimeToleranceBefore = MediaTime::zero();
    generator->requestedTimeToleranceAfter = MediaTime::zero();
    struct Case {
        double seconds;
        int frame;
    };
    // Out of order on purpose: the generator seeks back and reads forward.
    const Case exact[] = { { 0, 0 }, { 0.51, 15 }, { 1.49, 44 }, { 1.01, 30 }, { 0.99, 29 }, { 1.999, 59 }, { 2.0, 59 }, { 0.2, 6 } };
    // The picture expected is the one on show at the time asked: 0.51 * 30 = 15.3 gives 15 and
    // 1.49 * 30 = 44.7 gives 44. The clip has pictures 0 to 59, and a request at exactly 2.0 s,
    // its end, still gives the last one.
    for (const auto& c : exact) {
        SCOPED_TRACE(c.seconds);
        MediaTime actual;
        auto image = generator->copyCGImageAtTime(MediaTime::makeWithSeconds(c.seconds, 600), &actual);
        ASSERT_FALSE(image.isError()) << image.error().toString();
        EXPECT_EQ(test::readFrameNumber(*image.value()), c.frame);
        // The actual time is the start of the picture, not the time asked: a request for 0.51 s
        // reports 0.5 s.
        EXPECT_NEAR(actual.seconds(), c.frame / 30.0, 1e-3);
    }

    // A second on either side always takes in several key frames, so these cases also pin down
    // which one is chosen.
    generator->requestedTimeToleranceBefore = MediaTime::make(1, 1);
    generator->requestedTimeToleranceAfter = MediaTime::make(1, 1);
    // Key frames are at 0, 0.5, 1.0 and 1.5 s, and the nearest one wins on either side: 1.3 s is
    // 0.2 from 1.5 and 0.3 from 1.0, so picture 45. For 1.9 s the nearest is also 1.5 s, because
    // no picture starts at 2.0 s.
    const Case tolerant[] = { { 1.3, 45 }, { 0.2, 0 }, { 0.9, 30 }, { 1.9, 45 } };
    for (const auto& c : tolerant) {
        SCOPED_TRACE(c.seconds);
        MediaTime actual;
        auto image = generator->copyCGImageAtTime(MediaTime::makeWithSeconds(c.seconds, 600), &actual);
        ASSERT_FALSE(image.isError()) << image.error().toString();
        EXPECT_EQ(test::readFrameNumber(*image.value()), c.frame) << "key frames every 15 pictures (x264 may add some at scene cuts)";
        EXPECT_NEAR(actual.seconds(), c.frame / 30.0, 1e-3);
    }
}

// A key frame taken within a tolerance is decoded on its own; the exact picture asked
// next must not come from that decoder as if it had read on. With B frames and frame
// threads, on one generator.
TEST(AssetImageGenerator, KeyFramesAndExactPicturesInTurnEachGiveTheirOwnPicture)
{
    auto generator = AssetImageGenerator::create(numberedClip(true));
    // Half the clip's 320x180 size, which makes the generator scale while the drawn number is
    // still read back from the result.
    generator->maximumSize = { 160, 90 };
    struct Case {
        double seconds;
        double tolerance;
        int frame;
    };
    // The order of the cases is the test, as each one starts from the decoder state the previous
    // one left. With 0.1 s around 0.45 s only the key frame at 0.5 s is in reach, hence picture
    // 15. With 0.5 s around 0 the key frames at 0 and 0.5 s both qualify and the nearer one wins.
    const Case cases[] = {
        { 0.45, 0.1, 15 }, // the key frame after the time
        { 0.6, 0, 18 }, // exact, after a key frame decoded alone
        { 0.62, 0, 18 },
        { 0.7, 0, 21 }, // reading on from the exact picture
        { 1.05, 0.1, 30 },
        { 1.05, 0.1, 30 }, // the same key frame again
        { 1.1, 0, 33 },
        { 0.0, 0.5, 0 },
        { 1.95, 0, 58 },
        { 1.6, 0.2, 45 }, // back to an earlier key frame within the tolerance
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s within " << c.tolerance << " s");
        // The tolerances are changed on the live generator, so they must take effect at the next
        // call and not be fixed at creation.
        generator->requestedTimeToleranceBefore = MediaTime::makeWithSeconds(c.tolerance, 600);
        generator->requestedTimeToleranceAfter = MediaTime::makeWithSeconds(c.tolerance, 600);
        MediaTime actual;
        auto image = generator->copyCGImageAtTime(MediaTime::makeWithSeconds(c.seconds, 600), &actual);
        ASSERT_FALSE(image.isError()) << image.error().toString();
        EXPECT_EQ(test::readFrameNumber(*image.value()), c.frame);
        EXPECT_NEAR(actual.seconds(), c.frame / 30.0, 1e-3);
    }
}

TEST(AssetImageGenerator, ARotatedSourceGivesAnUprightImageWithinTheMaximumSize)
{
    test::ClipSpec spec;
    spec.width = 160;
    spec.height = 90;
    spec.seconds = 0.5;
    spec.transform = AffineTransform { 0, 1, -1, 0, 90, 0 };
    auto generator = AssetImageGenerator::create(Asset::createWithURL(test::makeClip("portrait.mp4", spec)));
    generator->appliesPreferredTrackTransform = true;
    // The limit applies to the turned picture. 160x90 becomes 90x160 upright, the factor is
    // min(60/90, 100/160) = 0.625, and 56.25x100 comes out as 56x100.
    generator->maximumSize = { 60, 100 };
    auto image = generator->copyCGImageAtTime(MediaTime::zero());
    ASSERT_FALSE(image.isError()) << image.error().toString();
    const Image& upright = *image.value();
    EXPECT_EQ(upright.orientation(), ImageOrientation::Up);
    EXPECT_EQ(upright.pixelWidth(), 56);
    EXPECT_EQ(upright.pixelHeight(), 100);
    // The stored top-left marker shows at the top right once turned a quarter clockwise.
    auto redAt = [&](int x, int y) {
        // Four bytes per pixel with red at index 2. Rows are stepped by the stride, which may be
        // larger than width * 4.
        const uint8_t* p = upright.data() + y * upright.stride() + x * 4;
        // Thresholds instead of exact values leave room for the losses of video coding and
        // scaling.
        return p[2] > 150 && p[1] < 90 && p[0] < 90;
    };
    // The points lie two pixels inside the edges, away from the blending that scaling can cause at
    // the border.
    EXPECT_TRUE(redAt(upright.pixelWidth() - 3, 2));
    EXPECT_FALSE(redAt(2, 2));

    // The same generator now has to return the stored orientation. 160x90 within 60x100 gives the
    // factor 0.375, and 60x33.75 comes out as 60x33, the fraction dropped.
    generator->appliesPreferredTrackTransform = false;
    auto stored = generator->copyCGImageAtTime(MediaTime::zero());
    ASSERT_FALSE(stored.isError());
    EXPECT_EQ(stored.value()->pixelWidth(), 60);
    EXPECT_EQ(stored.value()->pixelHeight(), 33);
}

TEST(AssetImageGenerator, ABatchAnswersEveryTimeOnceEvenWhenCancelledHalfWay)
{
    auto generator = AssetImageGenerator::create(numberedClip());
    generator->maximumSize = { 64, 64 };
    std::vector<MediaTime> times;
    for (int i = 0; i < 20; ++i)
        times.push_back(MediaTime::make(i, 10));
    struct Answer {
        MediaTime requested;
        AssetImageGeneratorResult result;
        bool hasImage;
    };
    // Guards the three answer vectors, which the handlers fill and the test thread reads while it
    // waits.
    std::mutex mutex;
    std::vector<Answer> first, second, third;
    // The handler reaches the generator through a weak pointer, so a handler stored in the
    // generator does not keep its owner alive.
    std::weak_ptr<AssetImageGenerator> weak = generator;
    // The tenth answer cancels from inside the handler with the mutex held. The mutex is not
    // recursive, so cancelAllCGImageGeneration must not deliver the remaining answers within this
    // call, or it would block on itself.
    generator->generateCGImagesAsynchronouslyForTimes(times, [&](MediaTime requested, std::shared_ptr<Image> image, MediaTime, AssetImageGeneratorResult result, std::optional<Error>) {
        std::lock_guard lock(mutex);
        first.push_back({ requested, result, image != nullptr });
        if (first.size() == 10)
            weak.lock()->cancelAllCGImageGeneration();
    });
    // This batch is queued before the first can reach its cancel, so it shows that cancelling also
    // covers work that is still waiting.
    generator->generateCGImagesAsynchronouslyForTimes(times, [&](MediaTime requested, std::shared_ptr<Image> image, MediaTime, AssetImageGeneratorResult result, std::optional<Error>) {
        std::lock_guard lock(mutex);
        second.push_back({ requested, result, image != nullptr });
    });
    auto count = [&] {
        std::lock_guard lock(mutex);
        return first.size() + second.size();
    };
    // Both batches owe 20 answers each, cancelled or not. A dropped answer would make this wait
    // time out.
    ASSERT_TRUE(test::runMainUntil([&] { return count() == 40; }));
    // A batch asked after the cancel runs normally.
    generator->generateCGImagesAsynchronouslyForTimes({ MediaTime::make(1, 1), MediaTime::make(3, 1) },
        [&](MediaTime requested, std::shared_ptr<Image> image, MediaTime, AssetImageGeneratorResult result, std::optional<Error>) {
            std::lock_guard lock(mutex);
            third.push_back({ requested, result, image != nullptr });
        });
    ASSERT_TRUE(test::runMainUntil([&] {
        std::lock_guard lock(mutex);
        return third.size() == 2;
    }));
    std::lock_guard lock(mutex);
    ASSERT_EQ(first.size(), 20u);
    ASSERT_EQ(second.size(), 20u);
    for (size_t i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(first[i].requested, times[i]);
        // The cancel comes during answer 10, at index 9. Indices 0 to 9 therefore succeed, and
        // from index 10 on nothing may slip through as a picture.
        EXPECT_EQ(first[i].result, i < 10 ? AssetImageGeneratorResult::Succeeded : AssetImageGeneratorResult::Cancelled);
        EXPECT_EQ(first[i].hasImage, i < 10);
        EXPECT_EQ(second[i].requested, times[i]);
        EXPECT_EQ(second[i].result, AssetImageGeneratorResult::Cancelled);
    }
    EXPECT_EQ(third[0].result, AssetImageGeneratorResult::Succeeded);
    EXPECT_EQ(third[1].result, AssetImageGeneratorResult::Failed);
}

TEST(AssetImageGenerator, TimesPastTheEndAndFilesWithoutVideoFailCleanly)
{
    auto generator = AssetImageGenerator::create(numberedClip());
    // Half a second past the end is an error, unlike a request at exactly the end, which gives the
    // last picture.
    auto late = generator->copyCGImageAtTime(MediaTime::makeWithSeconds(2.5, 600));
    ASSERT_TRUE(late.isError());
    EXPECT_EQ(late.error().code, kMediaErrorNoImageAtTime);
    EXPECT_TRUE(generator->copyCGImageAtTime(MediaTime::invalid()).isError());
    // The generator still works after a failure.
    EXPECT_FALSE(generator->copyCGImageAtTime(MediaTime::make(1, 1)).isError());

    test::ClipSpec audioOnly;
    audioOnly.video = false;
    audioOnly.audioChannels = { 1 };
    // A file without video still yields a generator. The lack of pictures is reported by the
    // request, with the same code as a time past the end.
    auto silent = AssetImageGenerator::create(Asset::createWithURL(test::makeClip("audio.m4a", audioOnly)));
    auto none = silent->copyCGImageAtTime(MediaTime::zero());
    ASSERT_TRUE(none.isError());
    EXPECT_EQ(none.error().code, kMediaErrorNoImageAtTime);
    // Creation succeeds for a missing file as well, so callers learn of it from the first request.
    auto missing = AssetImageGenerator::create(Asset::createWithURL(test::temporaryPath("missing.mp4")));
    EXPECT_TRUE(missing->copyCGImageAtTime(MediaTime::zero()).isError());
}

} // namespace
} // namespace tov
