#include "editing/engine/ZKAssetModelSplitVideoEmslUtil.h"

#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/engine/ZKAssetModelCompressEocuUtil.h"
#include "compression/engine/ZKSpatialAudioUtil.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/media/Asset.h"
#include "platform/media/MediaConstants.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/PhotoAsset.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

// One segment on its way through the exporter; it ends exactly once.
struct ZKAssetModelSplitVideoEmslUtil::Segment {
    std::shared_ptr<ZKAssetEmslModel> model;
    std::string path;
    Completion complete;
};

std::shared_ptr<ZKAssetModelSplitVideoEmslUtil> ZKAssetModelSplitVideoEmslUtil::shareInstance()
{
    static std::shared_ptr<ZKAssetModelSplitVideoEmslUtil> instance = create();
    return instance;
}

std::shared_ptr<ZKAssetModelSplitVideoEmslUtil> ZKAssetModelSplitVideoEmslUtil::create()
{
    return std::shared_ptr<ZKAssetModelSplitVideoEmslUtil>(new ZKAssetModelSplitVideoEmslUtil());
}

void ZKAssetModelSplitVideoEmslUtil::setTipPresenter(TipPresenter presenter)
{
    TOV_ASSERT_MAIN_THREAD("ZKAssetModelSplitVideoEmslUtil::setTipPresenter");
    m_report.setTipPresenter(std::move(presenter));
}

// MARK: Settings

std::string ZKAssetModelSplitVideoEmslUtil::fileTypeFromFileExtension(const std::string& extension)
{
    return ZKAssetModelCompressEocuUtil::fileTypeFromFileExtension(extension);
}

std::string ZKAssetModelSplitVideoEmslUtil::segmentFileName(const std::string& originalFilename, int64_t index)
{
    // The base keeps only the last path component, so a segment never leaves Documents,
    // and every segment is an .mp4, which the library's type table knows as video.
    std::string base = ZKAssetModelCompressEocuUtil::outputFileName(originalFilename, "", "Video").value_or("Video");
    return base + "_" + std::to_string(index + 1) + ".mp4";
}

tov::TimeRange ZKAssetModelSplitVideoEmslUtil::segmentTimeRange(double beginSeconds, double lengthSeconds, int32_t timescale)
{
    // An unreadable duration has no timescale; 600 divides every common frame rate.
    if (timescale <= 0)
        timescale = 600;
    // Both ends are rounded the same way, so the next segment starts exactly where this
    // one ends (rounding the length alone would lose or double a frame at a cut).
    auto start = tov::MediaTime::makeWithSeconds(beginSeconds, timescale);
    auto end = tov::MediaTime::makeWithSeconds(beginSeconds + lengthSeconds, timescale);
    return tov::TimeRange::fromTimeToTime(start, end);
}

tov::VideoOutputSettings ZKAssetModelSplitVideoEmslUtil::videoSettingsForModel(const ZKAssetEmslModel& model)
{
    tov::VideoOutputSettings settings;
    settings.codec = tov::kVideoCodecTypeH264;
    settings.width = model.afterVideoSize.width;
    settings.height = model.afterVideoSize.height;
    double rate = std::trunc(0.8 * double(model.afterBitRate));
    settings.compressionProperties.averageBitRate = int32_t(std::min(rate, double(std::numeric_limits<int32_t>::max())));
    settings.compressionProperties.profileLevel = tov::kProfileLevelH264BaselineAutoLevel;
    // Baseline is 8-bit SDR: BT.709 tags make the writer tone-map an HDR source.
    settings.colorProperties = tov::VideoColorProperties { tov::kColorPrimariesITU_R_709_2, tov::kTransferFunctionITU_R_709_2,
        tov::kYCbCrMatrixITU_R_709_2 };
    return settings;
}

std::optional<std::string> ZKAssetModelSplitVideoEmslUtil::configureSessionForSegment(ZKOSKRAVAssetExportCataSession& session,
    const ZKAssetEmslModel& model, const std::string& outputPath)
{
    const auto& media = session.asset();
    tov::MediaTime duration = media->duration();
    if (model.trimDuration > 0 && std::isfinite(model.trimDuration)) {
        auto range = segmentTimeRange(double(model.trimBeginTime), model.trimDuration, duration.timescale);
        if (!duration.isNumeric() || range.start >= duration)
            return "the segment starts at or past the end of the video";
        // A segment running past the end is cut there.
        if (range.end() > duration)
            range = tov::TimeRange::fromTimeToTime(range.start, duration);
        session.timeRange = range;
    }
    session.outputFileType = fileTypeFromFileExtension("mp4");
    // A path, which the session creates exclusively: a name taken meanwhile fails the
    // segment rather than being overwritten.
    session.outputURL = outputPath;
    // No frame rate is set: the session's default of 30 frames a second holds.
    session.videoSettings = videoSettingsForModel(model);
    session.keepSpatialAudio = model.keepSpatialAudio && ZKSpatialAudioUtil::isSpatialAudio(media);
    session.audioSettings = ZKAssetModelCompressEocuUtil::audioSettingsKeepingSpatialAudio(session.keepSpatialAudio);
    return std::nullopt;
}

// MARK: Observer calls

void ZKAssetModelSplitVideoEmslUtil::announceStart(const std::shared_ptr<ZKAssetEmslModel>& model, const std::string& path)
{
    m_report.start(shared_from_this(), model, path);
}

void ZKAssetModelSplitVideoEmslUtil::announceEnd(const std::shared_ptr<ZKAssetEmslModel>& model, uint64_t writtenBytes)
{
    m_report.end(shared_from_this(), model, writtenBytes);
}

void ZKAssetModelSplitVideoEmslUtil::announceFailure() { m_report.failure(shared_from_this()); }

void ZKAssetModelSplitVideoEmslUtil::exportSessionWithProgress(const std::shared_ptr<ZKOSKRAVAssetExportCataSession>&, float progress)
{
    m_report.progress(shared_from_this(), progress);
}

void ZKAssetModelSplitVideoEmslUtil::showFailedTip() { m_report.failedTip(shared_from_this()); }

// MARK: A segment

void ZKAssetModelSplitVideoEmslUtil::compressVideoResourceWithIndexComplete(const std::shared_ptr<ZKAssetEmslModel>& model, int64_t index,
    Completion complete)
{
    // A segment that cannot be written still ends with a failure, so the split
    // screen's count of ended segments reaches its total and its HUD closes.
    if (!model || !model->asset || !ZKAssetModelCompressEocuUtil::videoOutputIsValid(*model)) {
        tov::logLine("Split: skipping a segment without a video, output size or bit rate");
        announceFailure();
        Report::runCompletion(std::move(complete));
        return;
    }
    auto segment = std::make_shared<Segment>();
    segment->model = model;
    std::string name = segmentFileName(ZKAssetModelCompressEocuUtil::originalFilenameOfAsset(*model->asset), index);
    segment->path = ZKFileManagerPaths::renameFileNameForDestFilePath(ZKFileManagerPaths::pathInDocuments() + "/" + name);
    segment->complete = std::move(complete);
    announceStart(model, segment->path);

    auto self = shared_from_this();
    tov::ImageManager::defaultManager()->requestAVAssetForVideo(*model->asset, ZKAssetModelCompressEocuUtil::videoRequestOptionsForAsset(*model->asset),
        [self, segment](std::shared_ptr<tov::Asset> media, const tov::RequestInfo&) {
            // Probing the source and setting up the export block for a moment; the
            // library's callback queue is left free for others.
            tov::DispatchQueue::global()->async([self, segment, media = std::move(media)] { self->videoArrived(segment, media); });
        });
}

void ZKAssetModelSplitVideoEmslUtil::fail(const std::shared_ptr<Segment>& segment, const std::string& why)
{
    tov::logLine("Split: " + segment->path + ": " + why);
    announceFailure();
    Report::runCompletion(segment->complete);
}

void ZKAssetModelSplitVideoEmslUtil::videoArrived(const std::shared_ptr<Segment>& segment, std::shared_ptr<tov::Asset> media)
{
    if (!media) {
        showFailedTip();
        return fail(segment, "the photo library gave no video");
    }
    auto session = ZKOSKRAVAssetExportCataSession::exportSessionWithAsset(media);
    if (auto refused = configureSessionForSegment(*session, *segment->model, segment->path))
        return fail(segment, *refused);
    session->delegate = std::static_pointer_cast<ZKOSKRAVAssetExportSessionCataDelegate>(shared_from_this());
    auto self = shared_from_this();
    session->exportAsynchronouslyWithCompletionHandler([self, segment, session] { self->exportEnded(segment, session); });
}

void ZKAssetModelSplitVideoEmslUtil::exportEnded(const std::shared_ptr<Segment>& segment, const std::shared_ptr<ZKOSKRAVAssetExportCataSession>& session)
{
    if (session->status() != ZKOSKRAVAssetExportCataSession::StatusCompleted) {
        auto error = session->error();
        return fail(segment, "the export failed: " + (error ? error->toString() : std::string("status ") + std::to_string(session->status())));
    }
    std::error_code error;
    auto size = std::filesystem::file_size(segment->path, error);
    if (error)
        return fail(segment, "the written file cannot be read: " + error.message());
    // The session's last report is the last frame's start; the finished file is all of it.
    exportSessionWithProgress(session, 1.0f);
    announceEnd(segment->model, uint64_t(size));
    Report::runCompletion(segment->complete);
}
