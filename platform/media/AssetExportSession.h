#pragma once

// Writes an asset to a new file with a preset: pass-through copies the streams into
// another container, the other presets re-encode (H.264 and AAC) through a reader and
// a writer, optionally over a time range and through a video composition or audio mix.
// The output is created exclusively (an existing file fails the export and is left
// alone) and removed after a failure or a cancel. Thread-safe: the export runs on the
// session's own queue, the completion handler runs once on a global queue, and status,
// progress and error may be read from any thread. Whoever starts an export holds the
// session; the running export keeps it alive until the completion has run.

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetExportPreset.h"
#include "platform/media/AudioMix.h"
#include "platform/media/TimeRange.h"
#include "platform/media/VideoComposition.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace tov {

class AssetReader;
class AssetReaderOutput;
class AssetTrack;
class AssetWriter;
class AssetWriterInput;
class SampleBuffer;

enum class AssetExportSessionStatus {
    Unknown = 0,
    Waiting = 1,
    Exporting = 2,
    Completed = 3,
    Failed = 4,
    Cancelled = 5,
};

class AssetExportSession : public std::enable_shared_from_this<AssetExportSession> {
public:
    // Null when the preset is unknown or not compatible with the asset.
    static std::shared_ptr<AssetExportSession> create(std::shared_ptr<Asset> asset, const std::string& presetName);
    static std::vector<std::string> allExportPresets();
    // Pass-through when the streams fit a container; the quality presets when the
    // asset has audio or video; the fixed sizes up to the first box that holds the
    // whole picture (a larger box would only enlarge it).
    static std::vector<std::string> exportPresetsCompatibleWithAsset(const std::shared_ptr<Asset>& asset);
    ~AssetExportSession();

    const std::shared_ptr<Asset>& asset() const { return m_asset; }
    const std::string& presetName() const { return m_preset->name; }
    // mov, mp4 and m4v for re-encoding presets; for pass-through those containers
    // that can hold the asset's codecs. Blocks on the asset's probe.
    std::vector<std::string> supportedFileTypes() const;

    // Set before exporting.
    std::string outputURL;
    std::string outputFileType;
    // Clipped to the asset; the default exports everything. A range that starts
    // before 0 fails the export.
    TimeRange timeRange { TimeRange::everything() };
    // Re-encoding presets only; pass-through refuses to export with one.
    std::optional<VideoComposition> videoComposition;
    std::optional<AudioMix> audioMix;
    bool shouldOptimizeForNetworkUse { false };

    // Starts the export; handler runs once on a global queue when it has ended
    // (completed, failed or cancelled). A second call while one runs fails at once.
    void exportAsynchronouslyWithCompletionHandler(std::function<void()> handler);
    // Stops a waiting or running export; it ends Cancelled with no output file.
    void cancelExport();

    AssetExportSessionStatus status() const;
    // 0..1 of the exported time range.
    float progress() const;
    std::optional<Error> error() const;

private:
    AssetExportSession(std::shared_ptr<Asset> asset, const AssetExportPreset* preset);

    struct Settings {
        std::string outputPath;
        std::string fileType;
        TimeRange range;
        std::optional<VideoComposition> videoComposition;
        std::optional<AudioMix> audioMix;
        bool optimize { false };
    };
    void run(Settings settings);
    ErrorOr<void> runPassthrough(const Settings& settings);
    ErrorOr<void> runReencode(const Settings& settings);

    // The steps of a re-encoding export. A lane carries one kind of media from the
    // reader to the writer.
    struct Lane {
        std::shared_ptr<AssetReaderOutput> output;
        std::shared_ptr<AssetWriterInput> input;
        // Seconds between kept pictures when the preset lowers the frame rate; 0 keeps all.
        double frameInterval { 0 };
    };
    std::vector<Lane> reencodeLanes(const Settings& settings) const;
    Lane videoLane(const std::vector<std::shared_ptr<AssetTrack>>& tracks, const std::optional<VideoComposition>& composition) const;
    Lane audioLane(const std::vector<std::shared_ptr<AssetTrack>>& tracks, const std::optional<AudioMix>& mix) const;
    // The session holds its reader and writer while an export runs; nulls release them.
    void holdReaderAndWriter(std::shared_ptr<AssetReader> reader, std::shared_ptr<AssetWriter> writer);
    // Stops both (the writer removes its partial file) and fails with error.
    ErrorOr<void> abandon(AssetReader& reader, AssetWriter& writer, Error error);
    std::function<bool(std::shared_ptr<SampleBuffer>)> laneDelivery(const Lane& lane, const TimeRange& range);
    // Runs every lane to its end; fails on a cancel, a lane's failure or the writer's.
    ErrorOr<void> pumpLanes(const std::vector<Lane>& lanes, AssetWriter& writer, const TimeRange& range);
    // Waits until the writer has finished the file, well or not.
    void finishWriting(AssetWriter& writer);
    void finish(ErrorOr<void> result);
    void setProgress(double fraction);

    const std::shared_ptr<Asset> m_asset;
    const AssetExportPreset* const m_preset;
    const std::shared_ptr<DispatchQueue> m_queue;
    std::atomic<float> m_progress { 0 };
    std::stop_source m_stop;

    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    AssetExportSessionStatus m_status { AssetExportSessionStatus::Unknown };
    std::optional<Error> m_error;
    std::function<void()> m_completion;
    std::shared_ptr<AssetReader> m_reader;
    std::shared_ptr<AssetWriter> m_writer;
};

} // namespace tov
