#pragma once

// Private to platform/media. The pictures of one composition video track in
// composition time: at a composition time t inside a segment it shows the
// latest source picture at the segment's source time for t (source start +
// (t − target start) × source duration / target duration), so a scaled segment
// drops or repeats pictures; in empty time it shows nothing. Times are asked
// for in increasing order; each segment opens its own decoder, with an export
// reader's frame threads (it feeds readers, never the screen). Owned by one
// stage thread.

#include "platform/foundation/ErrorOr.h"
#include "platform/media/CompositionTrackSegment.h"
#include "platform/media/ffmpeg/InputFile.h"
#include "platform/media/ffmpeg/StreamDecoder.h"

#include <memory>
#include <vector>

namespace tov::ff {

class SegmentVideoSource {
public:
    explicit SegmentVideoSource(std::vector<CompositionTrackSegment> segments);

    // Null in empty time or outside the track.
    ErrorOr<const AVFrame*> pictureAt(MediaTime time);
    // The deepest bit depth of the sources' pictures (8 when none is deeper).
    static int deepestBitDepth(const std::vector<CompositionTrackSegment>& segments);

private:
    ErrorOr<void> open(size_t segment, MediaTime sourceTime);
    // The next decoded picture of the open segment; null at its end.
    ErrorOr<FramePtr> decodeOne(MediaTime& time);

    std::vector<CompositionTrackSegment> m_segments;
    size_t m_segment { SIZE_MAX };
    std::unique_ptr<InputFile> m_file;
    std::unique_ptr<StreamDecoder> m_decoder;
    std::vector<bool> m_wanted;
    bool m_draining { false };
    bool m_ended { false };
    FramePtr m_current;
    MediaTime m_currentTime;
    FramePtr m_next;
    MediaTime m_nextTime;
};

} // namespace tov::ff
