#pragma once

// Animated GIFs for the picker's preview tests, written by FFmpeg's GIF encoder and
// muxer: every frame a flat colour from the encoder's 3-3-2 palette (so frames can be
// told apart after decoding) and a delay of its own in hundredths. Test thread only.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace picker_test {

// The palette index frame i is filled with: distinct for 256 frames in a row.
inline uint8_t gifFrameColorIndex(size_t frame) { return static_cast<uint8_t>((frame * 37 + 11) % 256); }

inline std::vector<uint8_t> makeAnimatedGif(size_t frameCount, const std::vector<int>& delaysInCentiseconds,
    int width = 8, int height = 8)
{
    auto delayOf = [&](size_t i) { return delaysInCentiseconds[std::min(i, delaysInCentiseconds.size() - 1)]; };
    AVFormatContext* oc = nullptr;
    EXPECT_GE(avformat_alloc_output_context2(&oc, nullptr, "gif", nullptr), 0);
    EXPECT_GE(avio_open_dyn_buf(&oc->pb), 0);
    // The last frame has no successor to measure its delay against.
    av_opt_set_int(oc->priv_data, "final_delay", delayOf(frameCount - 1), 0);
    AVStream* stream = avformat_new_stream(oc, nullptr);
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_GIF);
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    codec->width = width;
    codec->height = height;
    codec->pix_fmt = AV_PIX_FMT_RGB8;
    codec->time_base = { 1, 100 };
    EXPECT_GE(avcodec_open2(codec, encoder, nullptr), 0);
    EXPECT_GE(avcodec_parameters_from_context(stream->codecpar, codec), 0);
    stream->time_base = codec->time_base;
    EXPECT_GE(avformat_write_header(oc, nullptr), 0);

    AVPacket* packet = av_packet_alloc();
    auto drain = [&] {
        while (avcodec_receive_packet(codec, packet) == 0) {
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            EXPECT_GE(av_write_frame(oc, packet), 0);
            av_packet_unref(packet);
        }
    };
    int64_t pts = 0;
    for (size_t i = 0; i < frameCount; ++i) {
        AVFrame* frame = av_frame_alloc();
        frame->format = AV_PIX_FMT_RGB8;
        frame->width = width;
        frame->height = height;
        EXPECT_GE(av_frame_get_buffer(frame, 0), 0);
        for (int y = 0; y < height; ++y)
            std::fill_n(frame->data[0] + y * frame->linesize[0], width, gifFrameColorIndex(i));
        frame->pts = pts;
        pts += delayOf(i);
        EXPECT_GE(avcodec_send_frame(codec, frame), 0);
        av_frame_free(&frame);
        drain();
    }
    avcodec_send_frame(codec, nullptr);
    drain();
    EXPECT_GE(av_write_trailer(oc), 0);
    uint8_t* buffer = nullptr;
    const int size = avio_close_dyn_buf(oc->pb, &buffer);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    av_free(buffer);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_free_context(oc);
    return bytes;
}

}
