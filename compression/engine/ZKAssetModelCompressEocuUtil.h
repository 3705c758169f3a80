#pragma once

// The compress driver: turns one asset model into one file in Documents, a video
// through the re-encoding session with settings derived from the model, a photo by
// resizing it and encoding it as JPEG or PNG. One shared instance for the process; the
// compression operation queue feeds it one item at a time from its worker threads.
// Screens observe it (ZKObservable, main thread only): every item that starts ends
// with exactly one end or failure call, and every item's completion block runs once,
// on a background thread, after its last observer call has been queued.
//
// Observer calls: the driver hops to the main queue, takes a snapshot of its observers
// there and posts one main-queue call per observer, holding it weakly; so calls reach
// observers in registration order, each in its own turn, and an observer freed before
// its turn is skipped. An observer removed after the snapshot still gets the calls
// already posted. Observers may add or remove observers, or start items, from a call.

#include "compression/engine/ZKAssetModelCompressEocuUtilObserver.h"
#include "compression/engine/ZKEncodeDriverReport.h"
#include "compression/engine/ZKOSKRAVAssetExportCataSession.h"
#include "frame/base/ZKObservable.h"
#include "platform/media/OutputSettings.h"
#include "platform/media/TimeRange.h"
#include "platform/photos/PhotosTypes.h"
#include "platform/photos/VideoRequestOptions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tov {
class Asset;
class PhotoAsset;
}
class ZKAssetEmslModel;

class ZKAssetModelCompressEocuUtil final : public ZKObservable<ZKAssetModelCompressEocuUtilObserver>,
                                           public ZKOSKRAVAssetExportSessionCataDelegate,
                                           public std::enable_shared_from_this<ZKAssetModelCompressEocuUtil> {
public:
    // Called with true once the item is over in any way.
    using Completion = std::function<void(bool)>;
    using TipPresenter = std::function<void(const std::string&)>;

    // The user's choice to keep HDR on HEVC outputs (default NO).
    static constexpr const char* kPreserveHDRKey = "Key_Preserve_HDR";
    // Frame rate used when the model has none.
    static constexpr int32_t kDefaultFrameRate = 30;

    static std::shared_ptr<ZKAssetModelCompressEocuUtil> shareInstance();
    // A driver of its own (tests); the app uses shareInstance().
    static std::shared_ptr<ZKAssetModelCompressEocuUtil> create();

    // Compress a video or a photo model into Documents. Return at once; complete runs
    // exactly once, on a background thread.
    void compressVideoResourceComplete(const std::shared_ptr<ZKAssetEmslModel>& model, Completion complete);
    void compressImageResourceComplete(const std::shared_ptr<ZKAssetEmslModel>& model, Completion complete);
    // Ends an item that cannot be compressed at all (no model, or an asset that is
    // neither a photo nor a video) with a failure call, then complete.
    void failResourceComplete(Completion complete);

    // Stops the running video item: while its source is being fetched it is never
    // encoded, while it is encoding its export is cancelled; either way it ends with
    // one failure call. With onlyFor, only when the running item is that model's.
    // Photos are not stopped. Any thread.
    void cancelRunningVideo(const std::shared_ptr<ZKAssetEmslModel>& onlyFor = nullptr);

    // The session of the video export started last (never cleared). Any thread.
    std::shared_ptr<ZKOSKRAVAssetExportCataSession> compressionEncoder() const;

    // How the "Failed" tip is shown when the library has no video to give; the app
    // installs the hub's tip HUD. Unset, the tip only goes to the log. Main thread.
    void setTipPresenter(TipPresenter presenter);

    // The session's progress, relayed to the observers.
    void exportSessionWithProgress(const std::shared_ptr<ZKOSKRAVAssetExportCataSession>& session, float progress) override;

    // MARK: Settings, shared with the preview driver

    // The container for an extension, compared in lower case: qt/mov, mp4, m4v, m4a,
    // 3gp/3gpp, 3g2/3gp2; anything else MPEG-4.
    static std::string fileTypeFromFileExtension(const std::string& extension);
    // The output name for an original file name: its last path component without the
    // extension, plus "." and outputFormat ("IMG_0001.MOV" + "mp4" → "IMG_0001.mp4").
    // An empty, "." or ".." name uses fallbackBase. Nothing when outputFormat is not a
    // plain extension (it holds a "/" or a NUL).
    static std::optional<std::string> outputFileName(const std::string& originalFilename, const std::string& outputFormat,
        const std::string& fallbackBase);
    // The original file name of the asset's first resource ("" when it has none).
    static std::string originalFilenameOfAsset(const tov::PhotoAsset& asset);
    // Both output sides at least 1 and, for videos, a bit rate that is not 0.
    static bool outputSizeIsValid(const ZKAssetEmslModel& model);
    static bool videoOutputIsValid(const ZKAssetEmslModel& model);
    // The model's bit rate as the encoder takes it, saturated to 32 bits.
    static int32_t bitRateOfModel(const ZKAssetEmslModel& model);
    // The current version with automatic delivery and cloud download allowed; the
    // original (unedited) recording for a high-frame-rate video.
    static tov::VideoRequestOptions videoRequestOptionsForAsset(const tov::PhotoAsset& asset);
    // The "Key_Preserve_HDR" preference of the standard user defaults.
    static bool preserveHDRPreference();
    // Codec, size, average bit rate, profile level and colour tags for model on source:
    // HDR (BT.2020 with PQ or HLG) is kept only for HEVC with the preference on, as
    // Main10 with the source's tags; otherwise BT.709 tags, which make the writer
    // tone-map an HDR source.
    static tov::VideoOutputSettings videoSettingsForModel(const ZKAssetEmslModel& model, tov::Asset& source, bool preserveHDR);
    // Six-channel "HE-AAC" (MPEG 5.1 D) when spatial, else stereo AAC; 44.1 kHz, 128 kbit/s.
    static tov::AudioOutputSettings audioSettingsKeepingSpatialAudio(bool spatial);
    // start = begin seconds at timescale, duration = trunc(duration × timescale).
    static tov::TimeRange trimTimeRange(float beginSeconds, double durationSeconds, int32_t timescale);
    // Everything the compress driver sets on a new session for model, except the
    // delegate and the audio mix.
    static void configureSessionForModel(ZKOSKRAVAssetExportCataSession& session, const ZKAssetEmslModel& model,
        const std::string& outputPath, bool preserveHDR);

private:
    struct VideoItem;
    ZKAssetModelCompressEocuUtil() = default;

    // Sets the model's destFilePath and sends the start call, on the main queue.
    void announceStart(const std::shared_ptr<ZKAssetEmslModel>& model, const std::string& path);
    void announceEnd(const std::shared_ptr<ZKAssetEmslModel>& model, uint64_t writtenBytes);
    void announceFailure();

    void videoSourceArrived(const std::shared_ptr<VideoItem>& item, std::shared_ptr<tov::Asset> media);
    void videoExportEnded(const std::shared_ptr<VideoItem>& item, const std::shared_ptr<ZKOSKRAVAssetExportCataSession>& session);
    // Marks the item ended; false when it had ended already.
    bool endVideoItem(const std::shared_ptr<VideoItem>& item);
    void showFailedTip();

    void writePhoto(const std::shared_ptr<ZKAssetEmslModel>& model, const std::string& path, std::vector<uint8_t> original,
        Completion complete);

    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::shared_ptr<ZKOSKRAVAssetExportCataSession> m_compressionEncoder;
    std::shared_ptr<VideoItem> m_runningVideo;

    using Report = ZKEncodeDriverReport<ZKAssetModelCompressEocuUtil, ZKAssetModelCompressEocuUtilObserver>;
    Report m_report { "Compress",
        { &ZKAssetModelCompressEocuUtilObserver::assetCompressDidStartCompress, &ZKAssetModelCompressEocuUtilObserver::assetCompressWithProgress,
            &ZKAssetModelCompressEocuUtilObserver::assetCompressDidEndCompress, &ZKAssetModelCompressEocuUtilObserver::assetCompressDidEndFailed } };
};
