/*
 * Gets a video as a player item, as an exported MPEG-4 file or as a still of its first frame. An
 * export passes through four steps: the library supplies the media, a session is made for the
 * preset, reserveOutputPath claims a file name, and the finished session's status decides between
 * success and failure. Player items and export outcomes are delivered on main, whichever queue the
 * step before ran on. The still stands apart: it works from a file path and is returned directly.
 */
#include "picker/service/FenwaVideoExporter.h"

#include "picker/service/FenwaImageRequestPipeline.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/media/AssetExportPreset.h"
#include "platform/media/AssetExportSession.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/media/MediaConstants.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/VideoRequestOptions.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <random>
#include <unistd.h>
#include <utility>

namespace {

// The first picture is asked for at time 0 on a 60 ticks a second scale.
constexpr int32_t kFirstFrameTimescale = 60;

// Ends an export on main by its status, as the trim screen expects to hear it.
void handleVideoExportResult(const std::shared_ptr<tov::AssetExportSession>& session, const std::string& outputPath,
    const FenwaVideoExporter::ExportSuccess& success, const FenwaVideoExporter::ExportFailure& failure)
{
    // Completed gives the path, Failed gives the session's own error, and Cancelled gives its own
    // message and no error. The states that break instead of returning are logged and go on to the
    // failure after the switch.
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

// Fetches the video with network access and wraps it in a player item on main. When the library
// answers without a video, the completion still runs, with a null item and the info that came with
// it.
tov::ImageRequestID FenwaVideoExporter::requestPlayerItem(const AssetPointer& asset, tov::RequestProgressHandler progressHandler,
    VideoCompletion completion)
{
    // The same value as the pipeline's kNoRequest; the completion is not called.
    if (!asset)
        return -1;
    tov::VideoRequestOptions options;
    options.networkAccessAllowed = true;
    options.progressHandler = FenwaImageRequestPipeline::progressOnMain(std::move(progressHandler));
    // The platform answers on its callback queue; player items belong to main.
    return tov::ImageManager::defaultManager()->requestAVAssetForVideo(*asset, options,
        [completion = std::move(completion)](std::shared_ptr<tov::Asset> video, const tov::RequestInfo& info) {
            // The block takes its own video and info, because the callback that received them will
            // have returned by the time main runs it.
            tov::DispatchQueue::main()->async([completion, video = std::move(video), info] {
                auto item = video ? tov::PlayerItem::create(video) : nullptr;
                if (completion)
                    completion(std::move(item), info);
            });
        });
}

// Gives back no request identifier, so the caller hears of the export only through success or
// failure. The work happens inside the library's callback, where each step stops at its first
// problem with a call to fail.
void FenwaVideoExporter::exportVideo(const AssetPointer& asset, const std::string& presetName, const tov::TimeRange& timeRange,
    ExportSuccess success, ExportFailure failure)
{
    // Carries a failure to main from whichever queue noticed it. It holds its own copy of failure
    // because the library's callback uses it after this function has returned.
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
    // An empty preset name means medium quality.
    const std::string preset = presetName.empty() ? std::string(tov::kAssetExportPresetMediumQuality) : presetName;
    tov::VideoRequestOptions options;
    options.deliveryMode = tov::VideoRequestDeliveryMode::Automatic;
    options.networkAccessAllowed = true;
    tov::ImageManager::defaultManager()->requestAVAssetForVideo(*asset, options,
        [preset, timeRange, success, failure, fail](std::shared_ptr<tov::Asset> media, const tov::RequestInfo& info) {
            // A missing video and a session that could not be made end in the same failure, with
            // the library's error if it gave one.
            auto session = media ? tov::AssetExportSession::create(media, preset) : nullptr;
            if (!session) {
                fail("视频导出失败", info.error);
                return;
            }
            // The name is reserved only once a session exists, so the failure above leaves no file
            // behind.
            auto reserved = reserveOutputPath();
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
            // An invalid or empty range leaves the session's own range, the whole video. A range
            // starting at 2 seconds and lasting 5 exports those 5 seconds, while one lasting 0
            // exports everything.
            if (timeRange.isValid() && !timeRange.isEmpty())
                session->timeRange = timeRange;
            // The handler holds the session so that its status and error can still be read once
            // main gets to the block.
            session->exportAsynchronouslyWithCompletionHandler([session, outputPath, success, failure] {
                tov::dispatchAsyncMain([session, outputPath, success, failure] {
                    handleVideoExportResult(session, outputPath, success, failure);
                });
            });
        });
}

// Finds a free name by creating the file. O_EXCL makes the check and the creation one step, so two
// exports cannot both claim a name. The caller gets an empty file at the returned path and has to
// deal with it.
tov::ErrorOr<std::string> FenwaVideoExporter::reserveOutputPath()
{
    const auto folder = tov::Sandbox::current()->temporaryDirectory();
    std::error_code ignored;
    // The error is ignored here because a missing folder makes open fail below, and that error is
    // returned.
    std::filesystem::create_directories(folder, ignored);
    // One generator serves the whole process. The mutex is needed because drawing a number changes
    // its state and exports may run on several threads.
    static std::mutex randomMutex;
    static std::mt19937 random { std::random_device {}() };
    // A clash of time and random number is very unlikely; a few tries make it moot.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int number = 0;
        {
            std::lock_guard lock(randomMutex);
            number = std::uniform_int_distribution<int>(0, 9999999)(random);
        }
        // Taken afresh on each try, so a retry can differ in time as well as in number.
        const std::string stamp = tov::DateFormatter::format(std::chrono::system_clock::now(), "yyyy-MM-dd-HH-mm-ss-SSS");
        auto name = tov::formatChecked("video-%@-%d.mp4", stamp, number);
        if (name.isError())
            return name.releaseError();
        const std::string path = (folder / name.value()).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a name already taken is worth another try. Other errors, such as a full disk or a
        // folder without write permission, would most likely meet the next name too.
        if (errno != EEXIST)
            return tov::Error::fromErrno(errno, path);
    }
    // Reached after eight taken names in a row.
    return tov::Error::make("ZKOSFenwaImageIccpManager", EEXIST, "no free name for the exported video");
}

// Reads the picture before returning, so a slow file holds up the calling thread.
std::shared_ptr<tov::Image> FenwaVideoExporter::firstFrameOfVideoFile(const std::string& path)
{
    auto generator = tov::AssetImageGenerator::create(tov::Asset::createWithURL(path));
    // Applies the track's stored rotation, so a video filmed in portrait comes out upright.
    generator->appliesPreferredTrackTransform = true;
    // Keeps the full stored frame, with no clean-aperture crop or pixel aspect correction.
    generator->apertureMode = tov::kAssetImageGeneratorApertureModeEncodedPixels;
    auto image = generator->copyCGImageAtTime(tov::MediaTime::make(0, kFirstFrameTimescale));
    // The reason for a failure is dropped; the caller sees only null.
    return image.isError() ? nullptr : image.releaseValue();
}
