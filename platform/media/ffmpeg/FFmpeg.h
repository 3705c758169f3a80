#pragma once

// Private to platform/media. FFmpeg handles wrapped in unique_ptr with their
// free functions, the one place where AVERROR becomes a tov::Error, and the
// conversions between FFmpeg's (timestamp, time base) pairs and MediaTime, colour
// enums and the platform's colour names, and channel layouts.

#include "platform/foundation/Error.h"
#include "platform/media/FormatDescription.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaTime.h"

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace tov::ff {

struct InputFormatDeleter {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
// A custom I/O context and its buffer (which FFmpeg may have replaced meanwhile).
struct IOContextDeleter {
    void operator()(AVIOContext* c) const
    {
        if (c)
            av_freep(&c->buffer);
        avio_context_free(&c);
    }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsDeleter {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};
struct SwrDeleter {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
struct FilterGraphDeleter {
    void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};
struct AudioFifoDeleter {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};

using InputFormatPtr = std::unique_ptr<AVFormatContext, InputFormatDeleter>;
using IOContextPtr = std::unique_ptr<AVIOContext, IOContextDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphDeleter>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoDeleter>;

// Once per process: FFmpeg logs only errors, unless TOV_MEDIA_FFMPEG_LOG is set.
void initialize();

// The cores this process may run on (its affinity mask, not every core of the
// machine): what decoder and scaler threads are sized by.
unsigned usableCores();
// Slice threads for a stage that sizes every picture of a video on its own thread
// (the composition reader, the encoder's input): up to four. Scaling 1080p to 720p
// on one thread took 10% of an export's CPU on the writer's thread, which every
// picture passes through.
unsigned scalerThreads();

FramePtr makeFrame();
PacketPtr makePacket();
// A new reference to the same frame data (av_frame_ref); null on allocation failure.
FramePtr refFrame(const AVFrame* frame);

// The one mapping from an FFmpeg error to a tov::Error. fallback is the media code
// used when the FFmpeg error has no closer one; what says what was being done.
Error errorFromAV(int averror, MediaErrorCode fallback, const std::string& what, const std::string& path = {});
std::string avErrorText(int averror);

// Timestamps. A MediaTime keeps the FFmpeg time base as its timescale whenever
// the base is 1/n; other bases are expressed exactly as value·num / den.
MediaTime toMediaTime(int64_t timestamp, AVRational timeBase);
// Rounds to the nearest tick of timeBase; AV_NOPTS_VALUE for non-numeric times.
int64_t fromMediaTime(const MediaTime& time, AVRational timeBase);

// Colour tags: the platform names of MediaConstants.h; "" for unspecified.
std::string primariesName(AVColorPrimaries value);
std::string transferName(AVColorTransferCharacteristic value);
std::string matrixName(AVColorSpace value);
AVColorPrimaries primariesFromName(const std::string& name);
AVColorTransferCharacteristic transferFromName(const std::string& name);
AVColorSpace matrixFromName(const std::string& name);
bool isHDRTransfer(AVColorTransferCharacteristic trc);

// Channel layouts: the platform's layout tag of an FFmpeg layout (by channel count
// when there is no closer tag), and the FFmpeg layout for a tag.
AudioChannelLayout channelLayoutFromAV(const AVChannelLayout& layout);
AVChannelLayout avChannelLayoutFromTag(uint32_t tag, int channels);

uint32_t codecFourCC(AVCodecID id);

// The seek callback of an I/O context over a file descriptor (opaque points at the
// int): lseek, and the file's size for AVSEEK_SIZE.
int64_t seekDescriptor(void* opaque, int64_t offset, int whence);

} // namespace tov::ff
