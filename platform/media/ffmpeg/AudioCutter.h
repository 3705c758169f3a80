#pragma once

// Private to platform/media. Turns one audio track's decoded frames into
// interleaved PCM of an output format, keeping only the samples whose times lie
// inside a range (cut to the sample at both ends), and numbering output samples
// by their absolute position (index / rate = source time). Owned by one stage thread.

#include "platform/foundation/ErrorOr.h"
#include "platform/media/TimeRange.h"
#include "platform/media/ffmpeg/FFmpeg.h"

namespace tov::ff {

struct AudioFormat {
    int sampleRate { 0 };
    AVChannelLayout layout {};
    AVSampleFormat sampleFormat { AV_SAMPLE_FMT_FLT };
};

class AudioCutter {
public:
    AudioCutter(TimeRange range, const AudioFormat& output);
    ~AudioCutter();

    // frame: decoded audio at time (the time of its first sample). Returns the
    // converted samples that lie in the range (null when none), with pts = the
    // absolute index of their first sample at the output rate.
    ErrorOr<FramePtr> push(const AVFrame* frame, MediaTime time);
    // What the resampler still holds at the end.
    ErrorOr<FramePtr> flush();
    // True once a frame starting at or after the range's end has been seen.
    bool pastEnd() const { return m_pastEnd; }

private:
    ErrorOr<FramePtr> convert(const uint8_t* const* data, int count);

    TimeRange m_range;
    AudioFormat m_output;
    SwrPtr m_swr;
    int m_inputRate { 0 };
    int64_t m_nextInputIndex { INT64_MIN };
    int64_t m_nextOutputIndex { INT64_MIN };
    bool m_pastEnd { false };
};

} // namespace tov::ff
