/*
 * Checks that a file opened with stream information from an earlier probe decodes exactly like one
 * that probed itself, and that information which does not fit the file is not used. The known
 * information comes from Asset::probedStreams() and goes through openFile into InputFile::open.
 * Whether the opened file then offers probedStreams() of its own shows which way it was opened.
 * decodeAll reduces a stream to its format, timestamps and one hash per picture, so two openings
 * can be compared value by value.
 */
#include "MediaFixtures.h"

#include "platform/media/Asset.h"
#include "platform/media/ffmpeg/InputFile.h"
#include "platform/media/ffmpeg/StreamDecoder.h"

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tov;

namespace {

struct Decoded {
    int format { -1 };
    std::vector<MediaTime> times;
    // One sum of every plane's bytes per picture, in output order.
    std::vector<uint64_t> sums;
};

// Feeds one packet at a time and takes out all pictures that are ready before the next, then
// flushes. It reads the file to its end, so an InputFile serves for one call here. Errors are
// recorded as test failures, and the result holds what was decoded until then.
Decoded decodeAll(ff::InputFile& file, int stream)
{
    Decoded result;
    auto decoder = ff::StreamDecoder::open(file, stream);
    EXPECT_FALSE(decoder.isError());
    if (decoder.isError())
        return result;
    // One flag per stream of the file. Only the chosen stream is set, so that packets of the sound
    // track do not reach a video decoder.
    std::vector<bool> wanted(file.context()->nb_streams, false);
    wanted[size_t(stream)] = true;
    ff::PacketPtr packet = ff::makePacket();
    auto take = [&] {
        // A null frame means that the decoder needs more input, or after the flush that it is
        // empty. One packet may yield no picture or several, hence a loop.
        while (auto frame = decoder.value()->receiveFrame().releaseValue()) {
            result.format = frame->format;
            result.times.push_back(decoder.value()->timeOf(frame.get()));
            uint64_t sum = 0;
            const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
            for (int plane = 0; plane < 3 && frame->data[plane]; ++plane) {
                // Subsampled chroma sizes round up: with a shift of 1, 180 rows give 90 and 181
                // would give 91, so an odd last row is still counted.
                int rows = plane ? AV_CEIL_RSHIFT(frame->height, desc->log2_chroma_h) : frame->height;
                // Samples deeper than 8 bits take two bytes each: a 320 wide 10-bit picture has
                // 640 luma bytes per row.
                int bytes = (plane ? AV_CEIL_RSHIFT(frame->width, desc->log2_chroma_w) : frame->width) * (desc->comp[0].depth > 8 ? 2 : 1);
                for (int y = 0; y < rows; ++y) {
                    // Rows are linesize apart, which may be more than the visible bytes. The
                    // padding is left out, as its content is not part of the picture.
                    const uint8_t* row = frame->data[plane] + y * frame->linesize[plane];
                    // Multiplying by 31 makes the order count: bytes 1, 2 give 33 but 2, 1 give
                    // 63. Unsigned overflow simply wraps.
                    for (int x = 0; x < bytes; ++x)
                        sum = sum * 31 + row[x];
                }
            }
            result.sums.push_back(sum);
        }
    };
    for (;;) {
        auto got = file.readPacket(packet.get(), wanted);
        EXPECT_FALSE(got.isError());
        if (got.isError() || !got.value())
            break;
        EXPECT_FALSE(decoder.value()->sendPacket(packet.get()).isError());
        av_packet_unref(packet.get());
        take();
    }
    // The null packet starts draining. Without it, pictures held back for reordering would be
    // missing from the end.
    EXPECT_FALSE(decoder.value()->sendPacket(nullptr).isError());
    take();
    return result;
}

// Without known streams the file has to probe for itself. A failed open is recorded and gives
// null, so callers must check before use.
std::unique_ptr<ff::InputFile> openFile(const std::string& path, const std::shared_ptr<const ff::ProbedStreams>& known = nullptr)
{
    auto opened = ff::InputFile::open(path, known);
    EXPECT_FALSE(opened.isError()) << path;
    return opened.isError() ? nullptr : opened.releaseValue();
}

} // namespace

// A reader opens the file its asset has probed with what that probe found, instead
// of decoding the first pictures again. Every decoder must start as it would after
// a probe of its own: reordered pictures, 10-bit pictures and the sound alike.
TEST(ProbedStreams, AFileOpenedFromItsAssetsProbeDecodesAsAfterAProbeOfItsOwn)
{
    struct Case {
        const char* name;
        std::string codec;
        const char* profile;
        bool tenBits;
    };
    for (const Case& c : std::vector<Case> {
             { "h264-high.mp4", kVideoCodecTypeH264, kProfileLevelH264HighAutoLevel, false },
             { "hevc-main10.mov", kVideoCodecTypeHEVC, kProfileLevelHEVCMain10AutoLevel, true },
         }) {
        SCOPED_TRACE(c.name);
        test::ClipSpec spec;
        spec.width = 320;
        spec.height = 180;
        spec.codec = c.codec;
        spec.profileLevel = c.profile;
        spec.tenBitSource = c.tenBits;
        spec.noisy = true;
        // One stereo track, which makes the second of the two streams expected below.
        spec.audioChannels = { 2 };
        if (std::string(c.name).ends_with(".mov"))
            spec.fileType = kFileTypeQuickTimeMovie;
        std::string path = test::makeClip(c.name, spec);

        auto known = Asset::createWithURL(path)->probedStreams();
        ASSERT_TRUE(known);
        auto own = openFile(path);
        auto reused = openFile(path, known);
        ASSERT_TRUE(own && reused);
        // Only a probed file offers its probe on: the reused one was not probed.
        EXPECT_TRUE(own->probedStreams());
        EXPECT_FALSE(reused->probedStreams());

        ASSERT_EQ(own->context()->nb_streams, 2u);
        for (unsigned i = 0; i < 2; ++i) {
            const AVCodecParameters* a = own->stream(int(i))->codecpar;
            const AVCodecParameters* b = reused->stream(int(i))->codecpar;
            EXPECT_EQ(a->format, b->format) << "stream " << i;
            EXPECT_EQ(a->profile, b->profile) << "stream " << i;
            // video_delay is FFmpeg's count of pictures held for reordering. A wrong value here
            // could upset the order or the timestamps of the output.
            EXPECT_EQ(a->video_delay, b->video_delay) << "stream " << i;
            EXPECT_EQ(a->frame_size, b->frame_size) << "stream " << i;
            EXPECT_EQ(a->ch_layout.nb_channels, b->ch_layout.nb_channels) << "stream " << i;
        }

        Decoded first = decodeAll(*own, 0);
        Decoded second = decodeAll(*reused, 0);
        EXPECT_EQ(first.format, c.tenBits ? AV_PIX_FMT_YUV420P10LE : AV_PIX_FMT_YUV420P);
        EXPECT_EQ(second.format, first.format);
        // The fixed count stops two empty results from passing as equal in the comparisons below.
        ASSERT_EQ(first.times.size(), 30u);
        EXPECT_EQ(second.times, first.times);
        EXPECT_EQ(second.sums, first.sums);
    }
}

TEST(ProbedStreams, AnotherFilesProbeOrAFormatWithoutAFullHeaderIsNotTaken)
{
    test::ClipSpec large;
    large.width = 320;
    large.height = 180;
    std::string largePath = test::makeClip("large.mp4", large);
    std::string smallPath = test::makeClip("small.mp4", test::ClipSpec {});

    // The other file's streams differ: this one is probed, and keeps its own size.
    auto file = openFile(smallPath, Asset::createWithURL(largePath)->probedStreams());
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->probedStreams());
    // 160 is the width of a default ClipSpec; 320 would mean that the large file's parameters had
    // been taken over.
    EXPECT_EQ(file->stream(0)->codecpar->width, 160);

    // A WAV file's streams are only known from a probe: nothing is offered on.
    std::string wav = test::temporaryPath("tone.wav");
    {
        const uint32_t rate = 8000, samples = 800;
        // The stream closes at the end of this block, so the whole file is written before the
        // asset opens it.
        std::ofstream out(wav, std::ios::binary);
        // Writes the bytes as they lie in memory, which on a little-endian host is the order RIFF
        // uses.
        auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        // The size of all that follows this field: 36 bytes of remaining header plus 800 samples
        // of 2 bytes, 1636 in all.
        u32(36 + samples * 2);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(1);
        u32(rate);
        u32(rate * 2);
        u16(2);
        u16(16);
        out.write("data", 4);
        u32(samples * 2);
        // A ramp from 0 to 19500 that restarts every 40 samples, which is 200 times a second at
        // 8000 Hz.
        for (uint32_t i = 0; i < samples; ++i)
            u16(uint16_t((i % 40) * 500));
    }
    auto asset = Asset::createWithURL(wav);
    // The asset must open properly, or the missing probe below would prove nothing.
    ASSERT_TRUE(asset->isReadable());
    EXPECT_FALSE(asset->probedStreams());
}
