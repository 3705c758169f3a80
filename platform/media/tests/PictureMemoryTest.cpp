// What holds pictures of a large source: decoder frame threads (each keeps a picture
// of the source's size, 24 MB at 10-bit 4K) and the queues between the stages.
// Counted in threads, pictures and bytes, never timed.

#include "MediaFixtures.h"

#include "platform/media/PixelBuffer.h"
#include "platform/media/SampleBuffer.h"
#include "platform/media/ffmpeg/FrameSeeker.h"
#include "platform/media/ffmpeg/InputFile.h"
#include "platform/media/ffmpeg/InputState.h"
#include "platform/media/ffmpeg/PictureBytes.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <stop_token>

using namespace tov;

namespace {

// Two pictures are enough for a decoder to open on.
std::string makeShortClip(const std::string& name, int width, int height)
{
    test::ClipSpec spec;
    spec.width = width;
    spec.height = height;
    spec.seconds = 2.0 / 30;
    spec.bitRate = 2000000;
    return test::makeClip(name, spec);
}

// The threads this process runs now.
size_t threadCount()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

int videoStream(const ff::InputFile& file)
{
    return av_find_best_stream(file.context(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
}

} // namespace

// Decoders that show pictures (playback, thumbnails, the timeline) kept four frame
// threads per 1080p of picture: eight on a 4K source, each holding a 4K picture.
// Only an export's reader, whose encoder works at the output size, needs more of
// them for a larger source.
TEST(PictureMemory, OnlyExportReadersGetMoreDecoderFrameThreadsForALargerPicture)
{
    struct Case {
        const char* name;
        int width, height;
        unsigned exportThreads;
    };
    const Case cases[] = {
        { "720p", 1280, 720, 4 },
        { "1080p", 1920, 1080, 4 },
        { "4K", 3840, 2160, 16 },
    };
    const unsigned cores = ff::usableCores();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = ff::InputFile::open(makeShortClip(std::string(c.name) + ".mp4", c.width, c.height));
        ASSERT_FALSE(file.isError()) << file.error().toString();
        int stream = videoStream(*file.value());
        ASSERT_GE(stream, 0);
        auto preview = file.value()->openDecoder(stream);
        ASSERT_FALSE(preview.isError()) << preview.error().toString();
        EXPECT_EQ(unsigned(preview.value()->thread_count), std::min(ff::InputFile::kPreviewFrameThreads, cores));
        EXPECT_EQ(file.value()->exportFrameThreads(stream), std::min(c.exportThreads, cores));
    }
}

// The seeker behind thumbnails and the timeline starts no more decoder threads for a
// 4K source than the preview's few.
TEST(PictureMemory, AFrameSeekerOnA4KSourceStartsOnlyThePreviewsFrameThreads)
{
    std::string path = makeShortClip("4k.mp4", 3840, 2160);
    size_t before = threadCount();
    auto seeker = ff::FrameSeeker::open(path, 0);
    ASSERT_FALSE(seeker.isError()) << seeker.error().toString();
    size_t started = threadCount() - std::min(before, threadCount());
    EXPECT_LE(started, size_t(ff::InputFile::kPreviewFrameThreads));
    auto picture = seeker.value()->pictureAt(MediaTime::zero(), MediaTime::zero(), MediaTime::zero());
    ASSERT_FALSE(picture.isError()) << picture.error().toString();
    EXPECT_EQ(picture.value().frame->width, 3840);
}

// A writer input's queue took pictures by count, whatever their size: four 10-bit 4K
// pictures held 100 MB. Bounded by bytes it keeps many small ones and the two a
// queue always keeps of large ones.
TEST(PictureMemory, AWriterInputsQueueHoldsPicturesByTheirBytes)
{
    struct Case {
        const char* name;
        int width, height;
        PixelFormat format;
        size_t expected;
    };
    constexpr size_t kCapacity = 8;
    const Case cases[] = {
        { "640x360: the capacity bounds", 640, 360, PixelFormat::YUV420Planar, kCapacity },
        { "4K", 3840, 2160, PixelFormat::YUV420Planar, ff::BoundedQueue<int>::kMinimumItems },
        { "10-bit 4K", 3840, 2160, PixelFormat::YUV420Planar10, ff::BoundedQueue<int>::kMinimumItems },
    };
    std::stop_source stopped;
    stopped.request_stop();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ff::InputState input(MediaType::Video, kCapacity);
        auto image = PixelBuffer::create(c.width, c.height, c.format);
        ASSERT_FALSE(image.isError()) << image.error().toString();
        size_t taken = 0;
        // A stop already requested turns each push into a try.
        while (taken <= kCapacity && input.queue.push(SampleBuffer::createForImage(image.value(), MediaTime::make(int64_t(taken), 30), MediaTime::make(1, 30)), stopped.get_token()))
            ++taken;
        EXPECT_EQ(taken, c.expected);
        EXPECT_TRUE(taken <= ff::BoundedQueue<int>::kMinimumItems || input.queue.bytes() <= ff::kPictureQueueBytes);
    }
}
