#pragma once

// Private to platform/media. The encoding stage of a writer's video input:
// stretches each appended picture to the settings' width × height, converts its
// pixel format and colour (FrameConverter), and encodes with libx264 or libx265.
// The encoder opens on the second picture (or the end), once the real frame
// rate is known, because x265's rate control works from the frame rate. Runs
// on the input's stage thread only.
//
// The average bit rate is a ceiling on the file (RateCeiling): every pass aims a
// little under it under tracking rate control (rateControlParameters), and for a
// clip that may be short the pictures and packets of its first seconds are held
// back. A clip that ends while they are held is short enough that the encoder may
// have missed by several percent, so it is encoded again from the held
// pictures at a corrected rate (at most kMaxAttempts times, the last one under a
// VBV bound that cannot overshoot) and the best attempt under the ceiling is
// written. A longer clip writes what was held and goes on as it started.

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/media/OutputSettings.h"
#include "platform/media/SampleBuffer.h"
#include "platform/media/ffmpeg/FFmpeg.h"
#include "platform/media/ffmpeg/FrameConverter.h"
#include "platform/media/ffmpeg/RateCeiling.h"

#include <functional>
#include <memory>
#include <vector>

namespace tov::ff {

class OutputFile;

class VideoEncoder {
public:
    // Checks the settings without opening anything: codec, size, profile.
    static ErrorOr<void> validate(const VideoOutputSettings& settings);

    // shares: what the file's other streams may take beyond their own settings, kept
    // out of the video's share, and the file's expected length (its ceiling is
    // taken from the settings).
    VideoEncoder(VideoOutputSettings settings, AffineTransform transform, OutputFile& file, int stream, RateCeiling shares = {});
    // The source time that becomes 0 in the file; set before the first encode.
    void setSessionStart(MediaTime start) { m_sessionStart = start; }
    // Asked between the attempts at a short clip, so that a cancel does not wait for
    // all of them.
    void setShouldStop(std::function<bool()> shouldStop) { m_shouldStop = std::move(shouldStop); }

    ErrorOr<void> encode(const SampleBuffer& sample);
    // Encodes what is held back and drains the encoder.
    ErrorOr<void> finish();

    // Clips that end within this much media time may be encoded again. Under the
    // tracking rate control one pass over grainy 1080p and 720p clips landed 0% to
    // 5% under the setting from 4 s on, but up to 3% over at 3 s; holding a longer
    // clip's pictures would cost their memory (and, for a near miss, a second encode)
    // for nothing.
    static constexpr double kRetryClipSeconds = 5;
    // The held pictures' memory at most: a 1080p clip of the full kRetryClipSeconds
    // at 30 fps. Larger clips are encoded once.
    static constexpr size_t kMaxHeldBytes = size_t(512) << 20;
    // The first attempt, three corrected ones and the bounded one.
    static constexpr int kMaxAttempts = 5;
    // Below this many bits a pixel (1080p at 6 Mb/s is 0.1) x264's quantizer moves at
    // most two steps from one picture to the next (see rateControlParameters).
    static constexpr double kSteadyQuantizerBitsPerPixel = 0.12;

    // x264's frame threads on a process that may run on cores cores: three
    // quarters of them (at least two where there are two), since decoding and
    // scaling the source take about a quarter of an export's CPU.
    static unsigned x264Threads(unsigned cores);

private:
    ErrorOr<void> open(AVRational frameRate, const AVFrame* first);
    // How the stream is held to bitRate (see makeEncoder): Tracking for every pass
    // but the last attempt at a short clip, which is Strict.
    enum class RateBound {
        Tracking,
        Strict,
    };
    ErrorOr<CodecContextPtr> makeEncoder(double bitRate, RateBound bound) const;
    // Key frames of a clip expected to have expectedFrames pictures: evenly spaced,
    // at most maxInterval apart. None planned for a clip of unknown length.
    void planKeyFrames(double expectedFrames, int maxInterval);
    bool isPlannedKeyFrame(int64_t index) const;
    // The x264-params or x265-params that hold the stream to kbps.
    std::string rateControlParameters(int64_t kbps, RateBound bound) const;
    ErrorOr<void> encodeFrame(const SampleBuffer& sample);
    ErrorOr<void> drain(AVFrame* frame);
    // Stops holding: the header gets this encoder's parameters and the held packets
    // are written.
    ErrorOr<void> release();
    // Encodes the held pictures again until an attempt fits, then releases.
    ErrorOr<void> settleShortClip();
    ErrorOr<std::vector<PacketPtr>> encodeHeld(AVCodecContext* encoder);

    VideoOutputSettings m_settings;
    AffineTransform m_transform;
    OutputFile& m_file;
    int m_stream;
    MediaTime m_sessionStart;
    int m_width { 0 };
    int m_height { 0 };
    bool m_hevc { false };
    AVPixelFormat m_format { AV_PIX_FMT_YUV420P };
    ColorTarget m_color;

    CodecContextPtr m_encoder;
    FrameConverter m_converter;
    PacketPtr m_packet;
    // Pictures seen before the encoder opens (at most one).
    std::vector<std::shared_ptr<const SampleBuffer>> m_held;
    int64_t m_lastPts { AV_NOPTS_VALUE };
    // Between the first two pictures; invalid with a single picture.
    MediaTime m_interval;

    RateCeiling m_ceiling;
    std::function<bool()> m_shouldStop;
    AVRational m_frameRate { 0, 1 };
    int32_t m_timescale { 0 };
    // While true, packets go to m_heldPackets and pictures stay in m_heldPictures.
    bool m_holding { false };
    std::vector<FramePtr> m_heldPictures;
    std::vector<PacketPtr> m_heldPackets;
    size_t m_heldBytes { 0 };
    int64_t m_firstPts { AV_NOPTS_VALUE };
    // The last picture's duration in the encoder's time base.
    int64_t m_lastDuration { 0 };
    // Pictures between planned key frames (fractional); 0 when none are planned.
    double m_keyFrameSpacing { 0 };
    int64_t m_framesSent { 0 };
};

} // namespace tov::ff
