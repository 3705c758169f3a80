#pragma once

// Private to platform/media. What a queued picture holds in memory, so that the
// queues between the stages bound the bytes of pictures waiting, not only their
// count: four 4K pictures hold as much as sixteen 1080p ones, and a queue sized
// in frames for 1080p held 50 MB of them at 4K (100 MB at 10 bits).

#include "platform/media/SampleBuffer.h"
#include "platform/media/ffmpeg/FFmpeg.h"

#include <cstddef>
#include <memory>

namespace tov::ff {

// The most a queue of pictures between two stages holds: room for five 1080p
// pictures, so decoding runs ahead of encoding at the sizes phones export, and
// for the two a queue always keeps (BoundedQueue::kMinimumItems) at 4K.
inline constexpr size_t kPictureQueueBytes = size_t(16) << 20;

// The bytes of the buffers behind a sample's picture (0 for sound and errors).
inline size_t pictureBytes(const std::shared_ptr<SampleBuffer>& sample)
{
    if (!sample || !sample->imageBuffer())
        return 0;
    const AVFrame* frame = sample->imageBuffer()->frame();
    size_t bytes = 0;
    for (const AVBufferRef* buffer : frame->buf) {
        if (buffer)
            bytes += buffer->size;
    }
    return bytes;
}

} // namespace tov::ff
