#include "library/screens/ZKPhotoImportEoesUtil.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "library/screens/ZKLibraryFileTransfer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StagedFile.h"
#include "platform/media/AssetExportPreset.h"
#include "platform/media/AssetExportSession.h"
#include "platform/media/MediaConstants.h"
#include "platform/photos/AssetResource.h"
#include "platform/photos/AssetResourceManager.h"
#include "platform/photos/ImageManager.h"

#include <filesystem>

namespace {

// The name a file gets when the asset's original name is no name at all.
constexpr const char* kFallbackAssetFileName = "Asset";

}

std::optional<std::string> ZKPhotoImportEoesUtil::destinationPathForAsset(const tov::PhotoAsset& asset, const std::string& folder)
{
    auto resources = tov::AssetResource::assetResourcesForAsset(asset);
    if (resources.empty())
        return std::nullopt;
    auto name = ZKLibraryFileTransfer::safeFileName(resources.front().originalFilename, kFallbackAssetFileName);
    return ZKFileManagerPaths::renameFileNameForDestFilePath((std::filesystem::path(folder) / name).string());
}

void ZKPhotoImportEoesUtil::writeImageResurceToFolderComplete(const std::shared_ptr<const tov::PhotoAsset>& asset, const std::string& folder, Complete complete)
{
    auto resources = asset ? tov::AssetResource::assetResourcesForAsset(*asset) : std::vector<tov::AssetResource> {};
    auto destination = asset ? destinationPathForAsset(*asset, folder) : std::nullopt;
    if (resources.empty() || !destination) {
        complete(false);
        return;
    }
    tov::AssetResourceRequestOptions options;
    options.networkAccessAllowed = true;
    // Written under a staging name beside the destination and renamed when whole, so a
    // kill mid-download or mid-copy never leaves a half picture in the library: the
    // listing hides the staging name and the next start sweeps it.
    auto temporary = tov::StagedFile::stagingPathFor(*destination).string();
    tov::AssetResourceManager::defaultManager()->writeDataForAssetResource(resources.front(), temporary, options,
        [complete, temporary, destination = *destination](std::optional<tov::Error> error) {
            if (!error) {
                if (auto moved = ZKLibraryFileTransfer::moveItem(temporary, destination); moved.isError())
                    error = moved.releaseError();
            }
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            complete(!error);
        });
}

void ZKPhotoImportEoesUtil::writeVideoResourceToFolderComplete(const std::shared_ptr<const tov::PhotoAsset>& asset, const std::string& folder, Complete complete)
{
    auto destination = asset ? destinationPathForAsset(*asset, folder) : std::nullopt;
    if (!destination) {
        complete(false);
        return;
    }
    tov::VideoRequestOptions options;
    options.networkAccessAllowed = true;
    options.deliveryMode = tov::VideoRequestDeliveryMode::FastFormat;
    options.version = tov::VideoRequestVersion::Original;
    auto identifier = asset->localIdentifier;
    tov::ImageManager::defaultManager()->requestExportSessionForVideo(*asset, options, tov::kAssetExportPresetPassthrough,
        [complete, destination = *destination, identifier](std::shared_ptr<tov::AssetExportSession> session, const tov::RequestInfo&) {
            if (!session) {
                complete(false);
                return;
            }
            tov::logLine("Video test run on asset " + identifier);
            session->outputFileType = tov::kFileTypeQuickTimeMovie;
            session->outputURL = destination;
            // The session writes exclusively and removes its output after a failure.
            // Held weakly: the running export keeps its session alive until this has run.
            std::weak_ptr<tov::AssetExportSession> weakSession = session;
            session->exportAsynchronouslyWithCompletionHandler([weakSession, complete, destination] {
                tov::logLine("Video test run exported video into file: " + destination);
                auto session = weakSession.lock();
                complete(session && session->status() == tov::AssetExportSessionStatus::Completed && !session->error());
            });
        });
}
