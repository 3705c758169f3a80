// The photo-library service's video export: a library video exported to a temporary
// file for the in-picker trim screen, and the first picture of a video file.

#include "picker/service/ZKOSFenwaImageIccpManager.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/media/AssetExportPreset.h"
#include "platform/media/AssetExportSession.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/media/MediaConstants.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/VideoRequestOptions.h"

#include <cstdio>
#include <filesystem>

namespace {

// The first picture is asked for at time 0 on a 60 ticks a second scale.
constexpr int32_t kFirstFrameTimescale = 60;

tov::VideoRequestOptions videoRequestOptions()
{
    tov::VideoRequestOptions options;
    options.deliveryMode = tov::VideoRequestDeliveryMode::Automatic;
    options.networkAccessAllowed = true;
    return options;
}

// Ends an export on main by its status, as the trim screen expects to hear it.
void handleVideoExportResult(const std::shared_ptr<tov::AssetExportSession>& session, const std::string& outputPath,
    const ZKOSFenwaImageIccpManager::ExportSuccess& success, const ZKOSFenwaImageIccpManager::ExportFailure& failure)
{
    // Each status leads to at most one callback: success for Completed, failure for the rest. An
    // empty callback is skipped.
    switch (session->status()) {
    case tov::AssetExportSessionStatus::Completed:
        tov::logLine("AVAssetExportSessionStatusCompleted");
        if (success)
            success(outputPath);
        return;
    case tov::AssetExportSessionStatus::Failed:
        tov::logLine("AVAssetExportSessionStatusFailed");
        if (failure)
            failure("视频导出失败", session->error());
        return;
    case tov::AssetExportSessionStatus::Cancelled:
        tov::logLine("AVAssetExportSessionStatusCancelled");
        // A cancelled export has its own message and no error, which lets the caller tell it from
        // a failed one.
        if (failure)
            failure("导出任务已被取消", std::nullopt);
        return;
    case tov::AssetExportSessionStatus::Unknown:
        tov::logLine("AVAssetExportSessionStatusUnknown");
        break;
    case tov::AssetExportSessionStatus::Waiting:
        tov::logLine("AVAssetExportSessionStatusWaiting");
        break;
    case tov::AssetExportSessionStatus::Exporting:
        tov::logLine("AVAssetExportSessionStatusExporting");
        break;
    }
    // An export that has ended is never in these states; say so rather than leave the caller waiting.
    if (failure)
        failure("视频导出失败", std::nullopt);
}

}

void ZKOSFenwaImageIccpManager::getVideoOutputPathWithAssetSuccessFailure(const AssetPointer& asset, ExportSuccess success,
    ExportFailure failure)
{
    getVideoOutputPathWithAssetPresetNameSuccessFailure(asset, tov::kAssetExportPresetMediumQuality, std::move(success), std::move(failure));
}

void ZKOSFenwaImageIccpManager::getVideoOutputPathWithAssetPresetNameSuccessFailure(const AssetPointer& asset,
    const std::string& presetName, ExportSuccess success, ExportFailure failure)
{
    // A zero range stands for the whole video: the longer form sets a session range only when the
    // given one is valid and not empty.
    getVideoOutputPathWithAssetPresetNameTimeRangeSuccessFailure(asset, presetName, tov::TimeRange::zero(), std::move(success),
        std::move(failure));
}

void ZKOSFenwaImageIccpManager::getVideoOutputPathWithAssetPresetNameTimeRangeSuccessFailure(const AssetPointer& asset,
    const std::string& presetName, const tov::TimeRange& timeRange, ExportSuccess success, ExportFailure failure)
{
    // Failures before the export starts go through this helper, which copies the callback and
    // moves the report to main. The result of the export itself takes the same hop before
    // handleVideoExportResult, so callers hear both kinds on main.
    auto fail = [failure](std::string message, std::optional<tov::Error> error) {
        tov::dispatchAsyncMain([failure, message = std::move(message), error = std::move(error)] {
            if (failure)
                failure(message, error);
        });
    };
    if (!asset) {
        fail("视频导出失败", std::nullopt);
        return;
    }
    const std::string preset = presetName.empty() ? std::string(tov::kAssetExportPresetMediumQuality) : presetName;
    // The handler captures its values by copy and no manager, so it does not depend on the service
    // object's lifetime. What it calls must work without an instance, as getVideoOutputPath does.
    tov::ImageManager::defaultManager()->requestAVAssetForVideo(*asset, videoRequestOptions(),
        [preset, timeRange, success, failure, fail](std::shared_ptr<tov::Asset> media, const tov::RequestInfo& info) {
            auto session = media ? tov::AssetExportSession::create(media, preset) : nullptr;
            if (!session) {
                fail("视频导出失败", info.error);
                return;
            }
            // The path is reserved only once a session exists, so the failures above leave no
            // placeholder behind.
            auto reserved = getVideoOutputPath();
            if (reserved.isError()) {
                fail("视频导出失败", reserved.error());
                return;
            }
            const std::string outputPath = reserved.releaseValue();
            // The name is ours; the session creates the file itself, exclusively, so
            // the empty placeholder makes way for it.
            std::remove(outputPath.c_str());
            session->outputURL = outputPath;
            session->outputFileType = tov::kFileTypeMPEG4;
            session->shouldOptimizeForNetworkUse = false;
            // Left unset, the session's range covers the whole media. A range from second 2 to
            // second 5 passes both tests and trims the video; one of zero duration does not, and
            // everything is exported.
            if (timeRange.isValid() && !timeRange.isEmpty())
                session->timeRange = timeRange;
            // The handler holds the session, which keeps it alive until its status and error have
            // been read on main.
            session->exportAsynchronouslyWithCompletionHandler([session, outputPath, success, failure] {
                tov::dispatchAsyncMain([session, outputPath, success, failure] {
                    handleVideoExportResult(session, outputPath, success, failure);
                });
            });
        });
}

ZKOSFenwaImageIccpManager::ImagePointer ZKOSFenwaImageIccpManager::getImageWithVideoURL(const std::string& path)
{
    auto generator = tov::AssetImageGenerator::create(tov::Asset::createWithURL(path));
    // Turns the picture by the track's own rotation, so a video filmed in portrait does not come
    // out sideways.
    generator->appliesPreferredTrackTransform = true;
    generator->apertureMode = tov::kAssetImageGeneratorApertureModeEncodedPixels;
    // 0 ticks at 60 a second is 0 seconds, the start of the video. The picture is made within this
    // call, so the caller's thread waits for it.
    auto image = generator->copyCGImageAtTime(tov::MediaTime::make(0, kFirstFrameTimescale));
    return image.isError() ? nullptr : image.releaseValue();
}
