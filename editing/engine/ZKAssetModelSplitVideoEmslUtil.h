#pragma once

// The split exporter: writes one segment of a photo-library video (a model's trim
// start and length) into its own H.264 file in Documents, through the re-encoding
// session, and reports start, progress, end and failure of each segment to its
// observers. One shared instance for the process; the split queue feeds it one
// segment at a time from its worker threads.
//
// Every segment ends with exactly one end or failure call; one that cannot start (no
// output size or bit rate) gets the failure call without a start. The completion block
// runs once, on a background thread, after the segment's observer calls were queued.
// Observer calls: a hop to main, a snapshot of the observers there, then one main-queue
// turn per observer holding it weakly (freed meanwhile: skipped). Model fields
// (destFilePath before the start call, afterRealFileSize before the end call) are
// written on main.

#include "compression/engine/ZKEncodeDriverReport.h"
#include "compression/engine/ZKOSKRAVAssetExportCataSession.h"
#include "editing/engine/ZKAssetModelSplitVideoEmslUtilObserver.h"
#include "frame/base/ZKObservable.h"
#include "platform/media/OutputSettings.h"
#include "platform/media/TimeRange.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class ZKAssetEmslModel;

class ZKAssetModelSplitVideoEmslUtil final : public ZKObservable<ZKAssetModelSplitVideoEmslUtilObserver>,
                                             public ZKOSKRAVAssetExportSessionCataDelegate,
                                             public std::enable_shared_from_this<ZKAssetModelSplitVideoEmslUtil> {
public:
    // Called with true once the segment is over in any way.
    using Completion = std::function<void(bool)>;
    using TipPresenter = std::function<void(const std::string&)>;

    // Created once, thread-safely.
    static std::shared_ptr<ZKAssetModelSplitVideoEmslUtil> shareInstance();
    // An exporter of its own (tests); the app uses shareInstance().
    static std::shared_ptr<ZKAssetModelSplitVideoEmslUtil> create();

    // Writes the model's segment (index counted from 0) into Documents. Returns at once.
    void compressVideoResourceWithIndexComplete(const std::shared_ptr<ZKAssetEmslModel>& model, int64_t index, Completion complete);

    // How the "Failed" tip is shown when the library has no video to give; the app
    // installs the hub's tip HUD. Unset, the tip only goes to the log. Main thread.
    void setTipPresenter(TipPresenter presenter);

    // The session's progress, relayed to the observers.
    void exportSessionWithProgress(const std::shared_ptr<ZKOSKRAVAssetExportCataSession>& session, float progress) override;

    // MARK: Settings

    // The container for an extension (the compress driver's table).
    static std::string fileTypeFromFileExtension(const std::string& extension);
    // "%@_%ld" of the original's last path component without its extension ("", "." and
    // ".." become "Video") and index + 1, always with ".mp4": trip.final.mov, index 0 →
    // trip.final_1.mp4.
    static std::string segmentFileName(const std::string& originalFilename, int64_t index);
    // [begin, begin + length) at timescale, both ends rounded alike, so consecutive
    // segments tile without a gap or an overlap.
    static tov::TimeRange segmentTimeRange(double beginSeconds, double lengthSeconds, int32_t timescale);
    // H.264 Baseline at the model's size and 0.8 × its bit rate, BT.709 tags (an HDR
    // source is tone-mapped).
    static tov::VideoOutputSettings videoSettingsForModel(const ZKAssetEmslModel& model);
    // Everything the exporter sets on a new session over the segment's source, except
    // the delegate; the reason when the segment cannot be written (it starts at or past
    // the video's end).
    static std::optional<std::string> configureSessionForSegment(ZKOSKRAVAssetExportCataSession& session, const ZKAssetEmslModel& model,
        const std::string& outputPath);

private:
    struct Segment;
    ZKAssetModelSplitVideoEmslUtil() = default;

    void announceStart(const std::shared_ptr<ZKAssetEmslModel>& model, const std::string& path);
    void announceEnd(const std::shared_ptr<ZKAssetEmslModel>& model, uint64_t writtenBytes);
    void announceFailure();
    void showFailedTip();

    void videoArrived(const std::shared_ptr<Segment>& segment, std::shared_ptr<tov::Asset> media);
    void exportEnded(const std::shared_ptr<Segment>& segment, const std::shared_ptr<ZKOSKRAVAssetExportCataSession>& session);
    void fail(const std::shared_ptr<Segment>& segment, const std::string& why);

    using Report = ZKEncodeDriverReport<ZKAssetModelSplitVideoEmslUtil, ZKAssetModelSplitVideoEmslUtilObserver>;
    Report m_report { "Split",
        { &ZKAssetModelSplitVideoEmslUtilObserver::assetModelSplitDidStart, &ZKAssetModelSplitVideoEmslUtilObserver::assetModelSplitWithProgress,
            &ZKAssetModelSplitVideoEmslUtilObserver::assetModelSplitDidEnd, &ZKAssetModelSplitVideoEmslUtilObserver::assetModelSplitDidEndFailed } };
};
