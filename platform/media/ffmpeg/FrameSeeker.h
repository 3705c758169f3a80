#pragma once

// Private to platform/media. Finds the picture of a video stream shown at a time,
// within a tolerance before and after: the nearest key frame inside the tolerance
// when there is one (it decodes at once), otherwise the exact picture (the last one
// that starts at or before the time), decoded forward from the key frame before it.
// Consecutive requests that move forward reuse the decoder instead of seeking.
// Owned by one thread.

#include "platform/foundation/ErrorOr.h"
#include "platform/media/MediaTime.h"
#include "platform/media/ffmpeg/FFmpeg.h"
#include "platform/media/ffmpeg/InputFile.h"
#include "platform/media/ffmpeg/StreamDecoder.h"

#include <memory>
#include <optional>
#include <string>

namespace tov::ff {

// The key frame time nearest to time inside [time - before, time + after], from the
// stream's index; nothing when none lies there or the index is empty.
std::optional<MediaTime> nearestKeyFrame(const AVStream* stream, const MediaTime& time, const MediaTime& before, const MediaTime& after);

class FrameSeeker {
public:
    static ErrorOr<std::unique_ptr<FrameSeeker>> open(const std::string& path, int streamIndex, const std::shared_ptr<const ProbedStreams>& known = nullptr);

    struct Picture {
        FramePtr frame;
        MediaTime time;
    };
    // Fails with kMediaErrorNoImageAtTime when the stream has no picture there.
    ErrorOr<Picture> pictureAt(const MediaTime& time, const MediaTime& toleranceBefore, const MediaTime& toleranceAfter);

    const AVStream* stream() const { return m_file->stream(m_stream); }

private:
    FrameSeeker(std::unique_ptr<InputFile> file, std::unique_ptr<StreamDecoder> decoder, int stream);
    ErrorOr<void> seek(const MediaTime& time);
    // The key frame just sought to, decoded on its own; null when the next packet is
    // no key frame or gives no picture by itself.
    ErrorOr<FramePtr> keyPictureAlone();
    // The next decoded picture in presentation order; null at the end of the stream.
    ErrorOr<FramePtr> nextPicture();
    MediaTime timeOf(const AVFrame* frame);

    std::unique_ptr<InputFile> m_file;
    std::unique_ptr<StreamDecoder> m_decoder;
    int m_stream;
    std::vector<bool> m_wanted;
    PacketPtr m_packet;
    bool m_draining { false };
    bool m_atEnd { false };
    // Drained after a key frame decoded alone: going on needs a seek first.
    bool m_drainedAlone { false };
    // The last picture decoded and the one after it, if read ahead.
    Picture m_current;
    Picture m_lookahead;
};

} // namespace tov::ff
