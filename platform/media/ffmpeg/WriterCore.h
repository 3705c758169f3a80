#pragma once

// Private to platform/media. The state an asset writer shares with its inputs'
// encoder stages and with the blocks it schedules: status and error, the output
// file, the session start and every input's InputState. It owns no threads, so whichever thread drops
// the last reference (a stage thread, a block's queue) may destroy it safely;
// destroying it unfinished removes the partial file.

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/media/MediaConstants.h"
#include "platform/media/MediaTime.h"
#include "platform/media/SampleBuffer.h"
#include "platform/media/ffmpeg/BoundedQueue.h"
#include "platform/media/ffmpeg/InputState.h"
#include "platform/media/ffmpeg/OutputFile.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tov::ff {

// Writer statuses, numbered as the platform numbers them.
enum class WriterStatus {
    Unknown = 0,
    Writing = 1,
    Completed = 2,
    Failed = 3,
    Cancelled = 4,
};

class WriterCore : public std::enable_shared_from_this<WriterCore> {
public:
    // Inputs may run at most this far ahead of each other (in seconds of media):
    // what one reader pulls for a fast input waits in memory for the slow one,
    // and the muxer holds packets until every stream has reached the same time.
    static constexpr double kMaxInterleaveSeconds = 1.0;

    WriterStatus status() const { return m_status.load(); }
    std::optional<Error> error() const;
    MediaTime sessionStart() const;
    void setSessionStart(MediaTime start);

    // Writing → Failed with error: closes the queues, removes the partial file and
    // lets every input's block see the failure. Later failures are ignored.
    void fail(Error error);
    // Unknown or Writing → Cancelled: closes the queues and removes the file.
    bool cancel();
    // Writing → Completed when the trailer is written, else Failed.
    void complete();
    bool startWriting(std::unique_ptr<OutputFile> file);
    OutputFile* file() { return m_file.get(); }

    bool isReady(const InputState& input) const;
    void readinessChanged();

    std::vector<std::shared_ptr<InputState>> inputs;
    std::string path;

private:
    std::atomic<WriterStatus> m_status { WriterStatus::Unknown };
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::optional<Error> m_error;
    MediaTime m_sessionStart;
    std::unique_ptr<OutputFile> m_file;
};

} // namespace tov::ff
