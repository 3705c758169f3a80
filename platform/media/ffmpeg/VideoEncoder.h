#pragma once

// Private to platform/media. The encoding stage of a writer's video input:
// stretches each appended picture to the settings' width × height, converts its
// pixel format and colour (FrameConverter), and encodes with libx264 or libx265.
// The encoder opens on the second picture (or the end), once the real frame
// rate is known, because x265's rate control works from the frame rate. Runs
// on the input's stage thread only.

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/media/OutputSettings.h"
#include "platform/media/SampleBuffer.h"
#include "platform/media/ffmpeg/FFmpeg.h"
#include "platform/media/ffmpeg/FrameConverter.h"

#include <memory>
#include <vector>

namespace tov::ff {

class OutputFile;

class VideoEncoder {
public:
    // Checks the settings without opening anything: codec, size, profile.
    static ErrorOr<void> validate(const VideoOutputSettings& settings);

    VideoEncoder(VideoOutputSettings settings, AffineTransform transform, OutputFile& file, int stream);
    // The source time that becomes 0 in the file; set before the first encode.
    void setSessionStart(MediaTime start) { m_sessionStart = start; }

    ErrorOr<void> encode(const SampleBuffer& sample);
    // Encodes what is held back and drains the encoder.
    ErrorOr<void> finish();

private:
    ErrorOr<void> open(AVRational frameRate, const AVFrame* first);
    ErrorOr<void> encodeFrame(const SampleBuffer& sample);
    ErrorOr<void> drain(AVFrame* frame);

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
};

} // namespace tov::ff
