#pragma once

// Reads one library item's media information: for a video its duration, the size of
// its first video track and a thumbnail; for audio nothing (its duration is whatever
// is stored). The parse completes exactly once: with the first of the work's answer
// (the first thumbnail update) and a 3-second time-out, or at once for an item that
// is too small, not media, audio, or already parsed.
// Main thread, except the probe (probeVideoAtPath), which reads the file and runs on a
// worker so that a broken file cannot stall the list; the results are stored into the
// item on the main thread. The time-out timer holds the parser until it fires or the
// work answers.

#include "library/items/ZKFileEoesModel.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"
#include "platform/media/MediaTime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tov {
class Timer;
}

class ZKOSMediaInfoEoesParseer : public std::enable_shared_from_this<ZKOSMediaInfoEoesParseer> {
public:
    using Complete = std::function<void(const std::shared_ptr<ZKFileEoesModel>& file, std::optional<tov::Error> error)>;

    static constexpr const char* kErrorDomain = "com.pellicorn.tovanique.mediainfo";
    static constexpr int64_t kErrorCode = 200;
    static constexpr const char* kErrorReasonKey = "Error reason";
    static constexpr const char* kFileSizeTooSmallReason = "File size to small";
    static constexpr const char* kNotMediaReason = "Not media format!";
    static constexpr const char* kTimeOutReason = "Media parse time out";
    // Files this small cannot hold a playable header.
    static constexpr uint64_t kMinimumMediaFileSize = 10;
    // How long quick-look may take before the queue moves on.
    static constexpr double kTimeOutSeconds = 3.0;

    // What a video's probe found.
    struct VideoProbe {
        int64_t durationMilliseconds { 0 };
        std::optional<tov::Size> naturalSize;
    };

    static std::shared_ptr<ZKOSMediaInfoEoesParseer> create();

    // The whole parse, answered on the main thread; the probe runs on a global queue.
    void parseMediaInfoAndThumbnailForIgnoreIfCachedWithComplete(const std::shared_ptr<ZKFileEoesModel>& file, bool ignoreIfCached, Complete complete);

    // The parse in its steps, for a caller that probes on its own worker. Main
    // thread: keeps the item and completion and answers the path of a video that must
    // be probed; the caller then probes it off the main thread and hands the result to
    // fetchThumbnailWithProbe on the main thread. No path means the parse has
    // completed.
    std::optional<std::string> beginParse(const std::shared_ptr<ZKFileEoesModel>& file, bool ignoreIfCached, Complete complete);
    // Any thread: opens the file as a media asset and reads its duration and first
    // video track.
    static VideoProbe probeVideoAtPath(const std::string& path);
    // Main thread: stores the probe into the item, requests the thumbnail and starts
    // the time-out.
    void fetchThumbnailWithProbe(const VideoProbe& probe);

    // Whole seconds (value / timescale, truncated) plus half a second, in
    // milliseconds: 59.99 s gives 59500. An invalid time or a zero timescale gives 500.
    static int64_t durationMillisecondsForTime(const tov::MediaTime& duration);

    // A video with a size, a duration of at least 1 ms and a thumbnail; audio with a
    // duration above 0.
    bool detectIfHaveCached() const;
    void parsingTimeout(tov::Timer& timer);

    static tov::Error parserError(const char* reason);

    std::shared_ptr<tov::Timer> timeOutTimer;
    std::shared_ptr<ZKFileEoesModel> file;
    Complete complete;

private:
    ZKOSMediaInfoEoesParseer() = default;
    void completeOnce(std::optional<tov::Error> error);

    // Main thread only.
    bool m_completed { false };
};
