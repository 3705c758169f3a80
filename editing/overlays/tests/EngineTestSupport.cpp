/*
 * Helpers for the engine's tests: they wait out an item's asynchronous preparation, make flat grey
 * clips as prepared items, and copy a media file into an MP4 that carries a title. Making a clip
 * item goes through the waiting helper, so its preparation has been checked by the time the caller
 * gets it. Failures are recorded in the running test and the helpers still return, so a caller
 * that cannot go on must assert for itself.
 */
#include "editing/engine/tests/EngineTestSupport.h"

#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/media/PixelBuffer.h"
#include "platform/media/tests/MediaFixtures.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace tov::test {

bool prepareAndWait(ZKMediaEsecItem& item)
{
    // Shared with the block, so a completion after the timeout still has somewhere to write.
    auto outcome = std::make_shared<std::atomic<int>>(-1);
    auto calls = std::make_shared<std::atomic<int>>(0);
    item.prepareWithCompletionBlock([outcome, calls](bool prepared) {
        *outcome = prepared ? 1 : 0;
        // Raised after the outcome is stored, because the wait below watches this counter.
        ++*calls;
    });
    EXPECT_TRUE(runMainUntil([&] { return calls->load() > 0; }));
    // Lets the workers finish before the count is read, so that a second completion call would be
    // noticed.
    waitForWorkers();
    EXPECT_EQ(calls->load(), 1);
    return outcome->load() == 1;
}

std::shared_ptr<ZKVideoEsecItem> flatClipItem(const std::string& name, int width, int height, int luma, double seconds, bool sound)
{
    ClipSpec spec;
    spec.width = width;
    spec.height = height;
    spec.seconds = seconds;
    if (sound)
        spec.audioChannels = { 1 };
    spec.paint = [luma](PixelBuffer& buffer, int) {
        for (int plane = 0; plane < 3; ++plane) {
            // Chroma planes have half the rows, rounded up; their value of 128 means no colour.
            int h = plane ? (buffer.height() + 1) / 2 : buffer.height();
            for (int y = 0; y < h; ++y)
                std::memset(buffer.baseAddressOfPlane(plane) + size_t(y) * buffer.bytesPerRowOfPlane(plane), plane ? 128 : luma, buffer.bytesPerRowOfPlane(plane));
        }
    };
    auto item = ZKVideoEsecItem::videoItemWithURL(makeClip(name, spec));
    EXPECT_TRUE(prepareAndWait(*item));
    return item;
}

std::string withTitle(const std::string& source, const std::string& name, const std::string& title)
{
    std::string path = temporaryPath(name);
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, source.c_str(), nullptr, nullptr) < 0 || avformat_find_stream_info(in, nullptr) < 0) {
        ADD_FAILURE() << "cannot open " << source;
        return path;
    }
    AVFormatContext* out = nullptr;
    avformat_alloc_output_context2(&out, nullptr, "mp4", path.c_str());
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        AVStream* stream = avformat_new_stream(out, nullptr);
        avcodec_parameters_copy(stream->codecpar, in->streams[i]->codecpar);
        // The source's tag may not suit MP4; zero lets the muxer choose.
        stream->codecpar->codec_tag = 0;
        stream->time_base = in->streams[i]->time_base;
    }
    av_dict_set(&out->metadata, "title", title.c_str(), 0);
    bool ok = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
    AVPacket* packet = av_packet_alloc();
    while (ok && av_read_frame(in, packet) >= 0) {
        // The muxer may change a stream's time base when it writes the header, so the output's is
        // read here and not assumed equal to the source's.
        av_packet_rescale_ts(packet, in->streams[packet->stream_index]->time_base, out->streams[packet->stream_index]->time_base);
        ok = av_interleaved_write_frame(out, packet) >= 0;
        av_packet_unref(packet);
    }
    ok = ok && av_write_trailer(out) >= 0;
    av_packet_free(&packet);
    avio_closep(&out->pb);
    avformat_free_context(out);
    avformat_close_input(&in);
    EXPECT_TRUE(ok) << "cannot write " << path;
    return path;
}

} // namespace tov::test
