/*
 * Runs a preview in three hops. The main-thread request fixes the output path and announces the
 * start, the photo library's answer moves to a global queue where a session is configured and
 * started, and the session's completion posts the outcome to the main queue. The closures hold the
 * manager and the model, so both outlive the caller's references until the outcome is delivered.
 * The path is passed along by value, but the other settings are read from the model only when the
 * source arrives, so changes made before then still count.
 */
#include "compression/engine/ZKAssetCompressEmslManager.h"

#include "compression/engine/EngineNumbers.h"
#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/engine/ZKAssetModelCompressEocuUtil.h"
#include "compression/engine/ZKOSKRAVAssetExportCataSession.h"
#include "compression/engine/ZKSpatialAudioUtil.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/media/Asset.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/PhotoAsset.h"

#include <filesystem>
#include <system_error>

using Driver = ZKAssetModelCompressEocuUtil;

std::shared_ptr<ZKAssetCompressEmslManager> ZKAssetCompressEmslManager::shareInstance()
{
    static std::shared_ptr<ZKAssetCompressEmslManager> instance = create();
    return instance;
}

std::shared_ptr<ZKAssetCompressEmslManager> ZKAssetCompressEmslManager::create()
{
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<ZKAssetCompressEmslManager>(new ZKAssetCompressEmslManager());
}

std::string ZKAssetCompressEmslManager::fileTypeFromFileExtension(const std::string& extension)
{
    return Driver::fileTypeFromFileExtension(extension);
}

bool ZKAssetCompressEmslManager::isICloudSyncError(const std::optional<tov::Error>& error)
{
    return error && (error->domain == "CKErrorDomain" || error->domain == "CloudPhotoLibraryErrorDomain");
}

void ZKAssetCompressEmslManager::compressBrimvaleAndTrimVideoAssetModelSeconds(const std::shared_ptr<ZKAssetEmslModel>& model, int64_t seconds)
{
    TOV_ASSERT_MAIN_THREAD("ZKAssetCompressEmslManager::compressBrimvaleAndTrimVideoAssetModelSeconds");
    // Zero and negative requests become one second.
    int64_t n = seconds > 1 ? seconds : 1;
    if (!model || !model->asset)
        return;
    auto name = Driver::outputFileName(Driver::originalFilenameOfAsset(*model->asset), model->outputFormat, "Video");
    // These checks come before any side effect: a refused request leaves destFilePath alone and
    // calls no observer, neither for start nor for failure.
    if (!name || !Driver::videoOutputIsValid(*model))
        return;
    std::string folder = ZKFileManagerPaths::pathInLibraryCaches(kWorkFolderName);
    // The error code overload keeps a failed folder creation from throwing into the caller.
    std::error_code ignored;
    // The app makes the folder at launch; a cleared cache may have taken it since.
    std::filesystem::create_directories(folder, ignored);
    std::string path = ZKFileManagerPaths::renameFileNameForDestFilePath(folder + "/" + *name);

    // Set before the start call, so an observer that looks at the model already finds the path,
    // though the finished file is only promised by the end call.
    model->destFilePath = path;
    auto self = shared_from_this();
    notify([&](ZKAssetCompressEmslManagerObserver& observer) { observer.assetCompressManagerBrimvaleDidStartCompressAndTrim(self); });

    tov::ImageManager::defaultManager()->requestAVAssetForVideo(*model->asset, Driver::videoRequestOptionsForAsset(*model->asset),
        [self, model, path, n](std::shared_ptr<tov::Asset> media, const tov::RequestInfo&) {
            // Reading the source and setting up the export happen on a global queue, so the
            // library's callback returns quickly.
            tov::DispatchQueue::global()->async([self, model, path, n, media = std::move(media)] { self->sourceArrived(model, path, n, media); });
        });
}

void ZKAssetCompressEmslManager::sourceArrived(const std::shared_ptr<ZKAssetEmslModel>& model, const std::string& path, int64_t seconds,
    std::shared_ptr<tov::Asset> media)
{
    // Without a source there is no session to report back, so the failure has to be announced from
    // here.
    if (!media)
        return announceEnd(model, false);
    auto session = ZKOSKRAVAssetExportCataSession::exportSessionWithAsset(std::move(media));
    configureSessionForModel(*session, *model, path, seconds, Driver::preserveHDRPreference());
    // The block holds the session until the export is over; the session lets go of
    // the block once it has run.
    auto self = shared_from_this();
    session->exportAsynchronouslyWithCompletionHandler([self, model, session] {
        bool written = session->status() == ZKOSKRAVAssetExportCataSession::StatusCompleted;
        if (!written) {
            if (auto failure = session->error())
                tov::logLine("Preview: the export failed: " + failure->toString());
        }
        self->announceEnd(model, written);
    });
}

void ZKAssetCompressEmslManager::announceEnd(const std::shared_ptr<ZKAssetEmslModel>& model, bool written)
{
    // Any end but a written file, also a status still reading "exporting", is a
    // failure, so the screen's preview HUD always goes away.
    auto self = shared_from_this();
    // The start call was made before the library was even asked, so this queued turn cannot
    // overtake it. The failure call does not carry the model, only the manager.
    tov::DispatchQueue::main()->async([self, model, written] {
        if (written)
            self->notify([&](ZKAssetCompressEmslManagerObserver& observer) { observer.assetCompressManagerDidEndCompressAndTrim(self, model); });
        else
            self->notify([&](ZKAssetCompressEmslManagerObserver& observer) { observer.assetCompressManagerBrimvaleDidCompressAndTrimFailed(self); });
    });
}

void ZKAssetCompressEmslManager::configureSessionForModel(ZKOSKRAVAssetExportCataSession& session, const ZKAssetEmslModel& model,
    const std::string& outputPath, int64_t seconds, bool preserveHDR)
{
    // The session must already hold an asset, because it is dereferenced unchecked.
    tov::Asset& source = *session.asset();
    // Clamped again because this static method can also be called directly, without the request's
    // clamp.
    int64_t n = seconds > 1 ? seconds : 1;
    // The test below uses whole seconds. With a duration of 2700/600 (4.5 s), n = 4 passes and
    // gives the range 0 to 2400/600, while n = 5 fails and leaves the session's range untouched.
    // The timescale test also guards the division.
    tov::MediaTime duration = source.duration();
    // The first n seconds when the asset lasts that long (compared without forming
    // n × timescale, which a huge n would overflow); otherwise the whole asset.
    if (duration.isNumeric() && duration.timescale > 0 && duration.value / duration.timescale >= n)
        session.timeRange = tov::TimeRange::make(tov::MediaTime::make(0, duration.timescale), tov::MediaTime::make(n * duration.timescale, duration.timescale));

    // The path's extension includes its dot, so ".mp4" is cut to "mp4". An empty one is passed as
    // it is, since substr(1) on an empty string throws.
    std::string extension = std::filesystem::path(outputPath).extension().string();
    session.outputFileType = fileTypeFromFileExtension(extension.empty() ? extension : extension.substr(1));
    session.outputURL = outputPath;
    // Any rate other than 0 is kept, with huge values capped at the 32-bit maximum.
    int32_t frameRate = ZKEngineNumbers::truncToInt32(double(model.afterFrameRate));
    session.outputFrameRate = float(frameRate == 0 ? Driver::kDefaultFrameRate : frameRate);
    session.videoSettings = Driver::videoSettingsForModel(model, source, preserveHDR);
    // Both the model's choice and a source that really has spatial audio are needed. The audio
    // settings on the next line depend on this result, so the order matters.
    session.keepSpatialAudio = model.keepSpatialAudio && ZKSpatialAudioUtil::isSpatialAudio(session.asset());
    session.audioSettings = Driver::audioSettingsKeepingSpatialAudio(session.keepSpatialAudio);
    session.audioTrackDisabled = model.isVideoMute;
}
