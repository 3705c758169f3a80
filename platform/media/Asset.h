#pragma once

// A media file opened for inspection: its duration and its tracks in file order.
// The file is probed once, on first use of any property (blocking the caller) or
// through loadValuesAsynchronouslyForKeys, whose completion runs on a global
// queue, never on the main thread. Thread-safe; shared by readers, generators
// and players, which open their own FFmpeg handles on the same file. A
// composition is an asset too (createComposition): its tracks are made of
// segments of other assets' tracks, and it has no file of its own.

#include "platform/foundation/ErrorOr.h"
#include "platform/media/AssetTrack.h"
#include "platform/media/MediaConstants.h"
#include "platform/media/MediaTime.h"
#include "platform/media/MetadataItem.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tov {

namespace ff {
class ProbedStreams;
}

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
    // An immutable composition over the given tracks (each with its segments);
    // loaded at once. Its duration is the end of its longest track.
    static std::shared_ptr<Asset> createComposition(std::vector<std::shared_ptr<AssetTrack>> tracks);

    bool isComposition() const { return m_isComposition; }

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
    // It opens and has a track that can be decoded (for a composition: a track with media).
    bool isComposable();
    // The container's tags that have a common key (its title, when tagged).
    std::vector<MetadataItem> commonMetadata();

    // For the readers in this module: what the probe found about the file's streams,
    // so that opening the file again needs no probe of its own. Blocks until the
    // probe has run; null when the file cannot be opened that way.
    std::shared_ptr<const ff::ProbedStreams> probedStreams();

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
    std::vector<MetadataItem> m_commonMetadata;
    std::shared_ptr<const ff::ProbedStreams> m_probedStreams;
    bool m_composable { false };
    bool m_isComposition { false };
};

} // namespace tov
