#pragma once

// Writes a new media file from samples: one input per track, each with its own
// output settings, muxed into the container the file type names (mov, mp4,
// m4v, m4a, 3gp, 3g2). The file is created exclusively when writing starts and
// removed after a failure or a cancel. Any encoder or muxer error fails the
// writer. Thread-safe; finishWriting's completion runs on a global queue.
// Statuses are numbered as the platform numbers them.

#include "platform/foundation/ErrorOr.h"
#include "platform/media/AssetWriterInput.h"
#include "platform/media/MediaTime.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {

namespace ff {
class WriterCore;
}

enum class AssetWriterStatus {
    Unknown = 0,
    Writing = 1,
    Completed = 2,
    Failed = 3,
    Cancelled = 4,
};

class AssetWriter : public std::enable_shared_from_this<AssetWriter> {
public:
    // Fails when the file type is unknown or the destination already exists.
    static ErrorOr<std::shared_ptr<AssetWriter>> create(std::string url, std::string fileType);
    ~AssetWriter();

    const std::string& outputURL() const { return m_url; }
    const std::string& outputFileType() const { return m_fileType; }

    // Set before startWriting.
    bool shouldOptimizeForNetworkUse { false };
    // Container metadata (key → value, e.g. "title"), set before startWriting.
    std::map<std::string, std::string> metadata;
    // The length the file will have, when the caller knows it (set before
    // startWriting). Encoders plan their rate control with it: a long file is encoded
    // in one pass, a short one may be encoded again to meet its average bit rate.
    MediaTime overallDurationHint;

    bool canAddInput(const std::shared_ptr<AssetWriterInput>& input) const;
    void addInput(std::shared_ptr<AssetWriterInput> input);
    const std::vector<std::shared_ptr<AssetWriterInput>>& inputs() const { return m_inputs; }

    // Creates the file and the encoders. False (status Failed, error set) when
    // that fails, for example because the file appeared meanwhile.
    bool startWriting();
    // Source time time becomes 0 in the file; samples before it are dropped or cut.
    void startSessionAtSourceTime(MediaTime time);
    // Marks every input finished, drains the encoders and closes the file, then
    // calls completion on a global queue (at once there if not writing).
    void finishWritingWithCompletionHandler(std::function<void()> completion);
    // Stops at once, waits for the encoder stages and removes the partial file.
    void cancelWriting();

    AssetWriterStatus status() const;
    std::optional<Error> error() const;

private:
    AssetWriter(std::string url, std::string path, std::string fileType);

    const std::string m_url;
    const std::string m_path;
    const std::string m_fileType;
    std::shared_ptr<ff::WriterCore> m_core;
    // Changed only before startWriting, from the thread that sets the writer up.
    std::vector<std::shared_ptr<AssetWriterInput>> m_inputs;
};

} // namespace tov
