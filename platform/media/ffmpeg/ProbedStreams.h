#pragma once

// Private to platform/media. What probing a file found out about its streams: the
// parameters each decoder starts from. Probing decodes the first pictures of the
// file on one thread; a reader that opens a file its asset has already probed takes
// these instead, which moves an export's first picture about 0.1 s earlier.
// Immutable once made; shared between threads.

#include "platform/media/ffmpeg/FFmpeg.h"

#include <memory>
#include <string>
#include <vector>

namespace tov::ff {

class ProbedStreams {
public:
    // A copy of what a probed file's streams say; null when memory runs out.
    static std::shared_ptr<const ProbedStreams> of(const AVFormatContext* probed);
    ~ProbedStreams();

    // Copies the parameters into a freshly opened, unprobed file, when it is the
    // same kind of file with the same streams (codec, picture size, sample rate,
    // codec header). Only files whose header already describes every sample (the
    // MP4 and QuickTime family) are taken this way: for other formats a probe also
    // finds the streams and their timing. False: the file needs its own probe.
    bool applyTo(AVFormatContext* opened) const;

private:
    ProbedStreams() = default;

    std::string m_format;
    std::vector<AVCodecParameters*> m_streams;
};

} // namespace tov::ff
