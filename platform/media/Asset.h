#pragma once

// A media file opened for inspection: its duration and its tracks in file order.
// The file is probed once, on first use of any property (blocking the caller) or
// through loadValuesAsynchronouslyForKeys, whose completion runs on a global
// queue, never on the main thread. Thread-safe; shared by readers, generators
// and players, which open their own FFmpeg handles on the same file.

#include "platform/foundation/ErrorOr.h"
#include "platform/media/AssetTrack.h"
#include "platform/media/MediaConstants.h"
#include "platform/media/MediaTime.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tov {

enum class KeyValueStatus {
    Unknown = 0,
    Loading = 1,
    Loaded = 2,
    Failed = 3,
    Cancelled = 4,
};

class Asset : public std::enable_shared_from_this<Asset> {
public:
    // url: a file:// URL or a path. Never fails; an unreadable file shows up as a
    // failed load (statusOfValueForKey, loadError) and as no tracks.
    static std::shared_ptr<Asset> createWithURL(std::string url);

    const std::string& url() const { return m_url; }
    const std::string& path() const { return m_path; }

    // Probes the file (if not done yet) on a global queue and then calls completion
    // there. Keys are accepted for the platform's sake; every key loads together.
    void loadValuesAsynchronouslyForKeys(std::vector<std::string> keys, std::function<void()> completion);
    // Unknown before any load started; Loaded or Failed after. error is filled on Failed.
    KeyValueStatus statusOfValueForKey(const std::string& key, Error* error = nullptr) const;

    // Synchronous probe; the error of the first (and only) probe.
    ErrorOr<void> load();
    std::optional<Error> loadError();

    // These block until the probe has run. Invalid duration when the file is unreadable.
    MediaTime duration();
    std::vector<std::shared_ptr<AssetTrack>> tracks();
    std::vector<std::shared_ptr<AssetTrack>> tracksWithMediaType(MediaType type);
    std::shared_ptr<AssetTrack> trackWithTrackID(int32_t trackID);
    bool isReadable();

private:
    Asset(std::string url);
    void probe();

    const std::string m_url;
    const std::string m_path;
    std::once_flag m_probeOnce;
    // Written once inside m_probeOnce, read only after it; m_statusMutex guards m_status.
    mutable std::mutex m_statusMutex;
    KeyValueStatus m_status { KeyValueStatus::Unknown };
    std::optional<Error> m_error;
    MediaTime m_duration;
    std::vector<std::shared_ptr<AssetTrack>> m_tracks;
};

} // namespace tov
