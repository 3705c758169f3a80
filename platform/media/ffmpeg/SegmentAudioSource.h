#pragma once

// Private to platform/media. The sound of one composition audio track as one
// continuous stream of interleaved float PCM in composition time: each segment
// is decoded from its source, converted to the output format, stretched with
// its pitch kept when the segment is scaled, and padded or cut to exactly its
// target length in samples; empty segments are silent. Samples are numbered by
// their position on the composition's timeline (index / rate = time). Owned by
// one stage thread.

#include "platform/foundation/ErrorOr.h"
#include "platform/media/AssetTrack.h"
#include "platform/media/TimeRange.h"
#include "platform/media/ffmpeg/AudioCutter.h"
#include "platform/media/ffmpeg/InputFile.h"
#include "platform/media/ffmpeg/StreamDecoder.h"
#include "platform/media/ffmpeg/TempoStretcher.h"

#include <memory>
#include <vector>

namespace tov::ff {

class SegmentAudioSource {
public:
    // range: the part of the composition to read (clipped to the track).
    SegmentAudioSource(std::vector<CompositionTrackSegment> segments, MediaTime trackEnd, int sampleRate, const AVChannelLayout& layout, TimeRange range);
    ~SegmentAudioSource();

    // The output format a composition track reads at when nothing else is asked
    // for: the first source's rate and channel layout (44.1 kHz stereo without one).
    static ErrorOr<void> defaultFormat(const std::vector<CompositionTrackSegment>& segments, int& sampleRate, AVChannelLayout& layout);

    // Writes up to frames samples to out; fewer only at the end (0: ended).
    ErrorOr<int> read(float* out, int frames);
    int64_t position() const { return m_position; }
    // Every sample of the track (within the range) has been read.
    bool ended() const { return m_position >= m_end; }
    int channels() const { return m_layout.nb_channels; }

private:
    struct Open;
    ErrorOr<void> openSegmentAt(int64_t index);
    ErrorOr<void> decodeMore();
    int64_t indexOf(MediaTime time) const;

    std::vector<CompositionTrackSegment> m_segments;
    int m_sampleRate;
    AVChannelLayout m_layout {};
    int64_t m_position;
    int64_t m_end;
    // The segment being read: its index, its end on the sample grid, and its
    // decoding state (none for an empty segment).
    size_t m_segment { SIZE_MAX };
    int64_t m_segmentEnd { 0 };
    std::unique_ptr<Open> m_open;
};

} // namespace tov::ff
