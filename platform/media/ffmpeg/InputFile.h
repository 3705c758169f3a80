#pragma once

// Private to platform/media. One opened media file (a regular file only: pipes,
// sockets, devices and folders are refused before they are opened): the demuxer,
// decoders for its streams, and packet reading that tells a clean end from a file that stops
// before its own index says it should (a truncated download or copy). Owned by
// one stage thread at a time; not thread-safe.

#include "platform/foundation/ErrorOr.h"
#include "platform/media/ffmpeg/FFmpeg.h"
#include "platform/media/ffmpeg/ProbedStreams.h"

#include <memory>
#include <string>
#include <vector>

namespace tov::ff {

class InputFile {
public:
    // known: what an earlier probe of the same file found (its asset's); used instead
    // of probing again where it fits the file (ProbedStreams::applyTo).
    static ErrorOr<std::unique_ptr<InputFile>> open(const std::string& path, const std::shared_ptr<const ProbedStreams>& known = nullptr);
    ~InputFile();

    AVFormatContext* context() const { return m_format.get(); }
    AVStream* stream(int index) const { return m_format->streams[index]; }
    const std::string& path() const { return m_path; }
    // What this file's probe found, to open it again without probing; null for
    // formats that are always probed, and for a file opened from what was known.
    std::shared_ptr<const ProbedStreams> probedStreams() const;

    // Frame threads of the decoders that show pictures (playback, thumbnails, the
    // timeline): each holds a picture of the source's size, 24 MB at 10-bit 4K, and
    // they only need to keep up with the screen, so their number never grows with
    // the picture.
    static constexpr unsigned kPreviewFrameThreads = 2;
    // Frame threads for a reader that feeds an export's encoder from this stream
    // (see InputFile.cpp): four up to 1080p, as many times more as a larger picture
    // has the pixels, never more than the usable cores.
    unsigned exportFrameThreads(int streamIndex) const;

    // A decoder for one stream; a video decoder gets frameThreads frame threads (at
    // most the usable cores).
    ErrorOr<CodecContextPtr> openDecoder(int streamIndex, unsigned frameThreads = kPreviewFrameThreads) const;

    // Reads the next packet of a wanted stream into packet. True: a packet; false:
    // the clean end of the file. An error when reading fails or the file ends
    // before the last indexed sample of a wanted stream.
    ErrorOr<bool> readPacket(AVPacket* packet, const std::vector<bool>& wanted);

    // Seeks so that the next packets start at a key frame shown at or before time,
    // from which decoding reaches the picture shown at time.
    ErrorOr<void> seekTo(const MediaTime& time, int streamIndex);

private:
    explicit InputFile(std::string path);
    ErrorOr<void> checkComplete(const std::vector<bool>& wanted) const;
    // Seeks to the key frame decoded last at or before ts (the stream's time base).
    ErrorOr<void> seekByDecodingTime(int64_t ts, int streamIndex);

    std::string m_path;
    // The demuxer reads m_fd through m_io; the destructor frees them in that order.
    int m_fd { -1 };
    IOContextPtr m_io;
    InputFormatPtr m_format;
    // Probed here, not opened from what was known.
    bool m_probed { false };
};

} // namespace tov::ff
