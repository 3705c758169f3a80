/*
 * Turns a photo-library asset into a short-lived file and shows it in the preview screen. The path
 * is fixed before the request; the rest happens in the answer, in order: remove the old copy,
 * write the new one, build the item from it, present. Once written, the copy is deleted when the
 * preview is dismissed, or at once if no item can be built.
 */
#include "compression/screens/ZKSourcePhotoEmslPreview.h"

#include "compression/engine/ZKAssetModelCompressEocuUtil.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "library/items/ZKFileEoesModel.h"
#include "library/items/ZKFilesPreviewEoesController.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/StagedFile.h"

#include <string_view>

namespace ZKSourcePhotoEmslPreview {

std::string temporaryFileName(const std::string& originalFileName)
{
    const size_t slash = originalFileName.find_last_of('/');
    // "a/b.jpg" gives "b.jpg"; "a/" gives an empty name, which the next check catches.
    std::string name = slash == std::string::npos ? originalFileName : originalFileName.substr(slash + 1);
    // Joined to tmp, these names would point at tmp itself or its parent, and the preview deletes
    // whatever is at the path.
    if (name.empty() || name == "." || name == "..")
        return "Photo";
    return name;
}

std::string temporaryPathForAsset(const tov::PhotoAsset& asset)
{
    return (tov::Sandbox::current()->temporaryDirectory() / temporaryFileName(ZKAssetModelCompressEocuUtil::originalFilenameOfAsset(asset)))
        .string();
}

void presentSourcePhoto(const std::shared_ptr<tov::ViewController>& presenter, const std::shared_ptr<const tov::PhotoAsset>& asset)
{
    if (!presenter || !asset)
        return;
    std::weak_ptr<tov::ViewController> weak = presenter;
    const std::string path = temporaryPathForAsset(*asset);
    ZKOSFenwaImageIccpManager::manager()->requestImageDataForAssetCompletionProgressHandler(
        asset,
        [weak, path](std::optional<std::vector<uint8_t>> data, const std::string&, int, const tov::RequestInfo& info) {
            auto screen = weak.lock();
            // Returns before touching the disk, so a degraded answer leaves an existing copy
            // alone.
            if (!screen || !data || info.degraded)
                return;
            // A copy of the same photo from an earlier preview is replaced.
            ZKFileManagerPaths::deleteFileAtPath(path);
            // The view borrows the bytes and carries their length, so zero bytes in the data don't
            // cut it short.
            auto written = tov::StagedFile::writeNewFile(path, std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
            if (written.isError()) {
                tov::logLine("Preview: the source photo was not written: " + written.error().toString());
                return;
            }
            auto item = ZKFileEoesModel::initWithFilePath(path);
            if (!item) {
                // No preview will be there to delete the copy.
                ZKFileManagerPaths::deleteFileAtPath(path);
                return;
            }
            auto preview = ZKFilesPreviewEoesController::create();
            preview->setFileModels({ item });
            preview->setOnFilesPreviewViewDidDismiss([path] { ZKFileManagerPaths::deleteFileAtPath(path); });
            screen->presentViewController(preview, true);
        },
        nullptr);
}

}
