#pragma once

// Private to platform/media. A decoder for one stream of an InputFile: packets
// in, frames out, each frame's time as a MediaTime in the stream's time base.
// Owned by one stage thread.

#include "platform/foundation/ErrorOr.h"
#include "platform/media/ffmpeg/FFmpeg.h"
#include "platform/media/ffmpeg/InputFile.h"

#include <memory>

namespace tov::ff {

class StreamDecoder {
public:
    // frameThreads: see InputFile::openDecoder (a reader feeding an export gives
    // InputFile::exportFrameThreads).
    static ErrorOr<std::unique_ptr<StreamDecoder>> open(const InputFile& file, int stream, unsigned frameThreads = InputFile::kPreviewFrameThreads);

    // A null packet starts draining.
    ErrorOr<void> sendPacket(const AVPacket* packet);
    // The next frame; null when the decoder needs another packet or is drained.
    ErrorOr<FramePtr> receiveFrame();
    // The frame's best-effort presentation time (invalid when it has none).
    MediaTime timeOf(const AVFrame* frame) const;
    // The frame's duration, or invalid when unknown.
    MediaTime durationOf(const AVFrame* frame) const;
    AVCodecContext* context() const { return m_context.get(); }
    int stream() const { return m_stream; }

private:
    StreamDecoder(CodecContextPtr context, int stream, AVRational timeBase, std::string path)
        : m_context(std::move(context))
        , m_stream(stream)
        , m_timeBase(timeBase)
        , m_path(std::move(path))
    {
    }

    CodecContextPtr m_context;
    int m_stream;
    AVRational m_timeBase;
    std::string m_path;
};

} // namespace tov::ff
