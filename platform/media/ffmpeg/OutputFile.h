#pragma once

// Private to platform/media. The muxing stage of a writer: the container file,
// staged under a hidden name beside the destination and moved there only when the
// trailer is written and flushed (an existing file is never touched, and the
// destination never holds a partial file, even after SIGKILL), one stream per
// writer input, and interleaved packet writing. The header is written once
// every stream has its encoder parameters; packets that come earlier wait in a
// list. Thread-safe: encoder stages of several inputs write concurrently.

#include "platform/foundation/ErrorOr.h"
#include "platform/foundation/StagedFile.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/media/ffmpeg/FFmpeg.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tov::ff {

class OutputFile {
public:
    // fileType: one of the kFileType... names. Creates the staging file at once;
    // fails when the destination exists.
    static ErrorOr<std::unique_ptr<OutputFile>> create(const std::string& path, const std::string& fileType, bool optimizeForNetworkUse,
        const std::map<std::string, std::string>& metadata, int streamCount);
    ~OutputFile();

    // Hands over one stream's encoder parameters; the last one writes the header.
    ErrorOr<void> streamReady(int stream, const AVCodecContext* encoder, const AffineTransform& transform, bool hvc1);
    // The same for a stream copied without re-encoding (a remux): the source's codec
    // parameters, time base and display matrix. Fails when the container cannot hold
    // the codec.
    ErrorOr<void> streamReadyCopy(int stream, const AVStream* source);
    // Takes the packet's data (it is unreferenced). Timestamps are in encoderTimeBase.
    ErrorOr<void> writePacket(int stream, AVPacket* packet, AVRational encoderTimeBase);
    // Writes the trailer, closes the file and moves it to the destination (which
    // fails if a file took that name meanwhile).
    ErrorOr<void> finish();
    // Closes and removes the staged file; later calls do nothing.
    void abort();

    static bool isKnownFileType(const std::string& fileType);

private:
    OutputFile() = default;
    ErrorOr<void> writeHeaderLocked();
    ErrorOr<void> writeLocked(int stream, AVPacket* packet, AVRational encoderTimeBase);
    void closeLocked();

    std::string m_path;
    // The muxer's write and seek callbacks use m_fd, the staged file's descriptor.
    std::unique_ptr<StagedFile> m_staged;
    int m_fd { -1 };
    // Guarded by m_mutex.
    std::mutex m_mutex;
    AVFormatContext* m_format { nullptr };
    AVIOContext* m_io { nullptr };
    AVDictionary* m_muxerOptions { nullptr };
    std::vector<bool> m_ready;
    bool m_headerWritten { false };
    bool m_closed { false };
    struct Pending {
        int stream;
        PacketPtr packet;
        AVRational timeBase;
    };
    std::vector<Pending> m_pending;
};

} // namespace tov::ff
