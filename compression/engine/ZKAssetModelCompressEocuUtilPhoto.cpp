// The compress driver's photo items: the original photo is fetched through the
// picker's photo-library service, drawn into the output size, encoded as JPEG (and,
// for PNG outputs, re-encoded losslessly from that JPEG) and written into Documents.

#include "compression/engine/ZKAssetModelCompressEocuUtil.h"

#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/engine/ZKImageCompressOemgTool.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StagedFile.h"
#include "platform/graphics/Image.h"

#include <string_view>
#include <strings.h>

namespace {

tov::ErrorOr<std::vector<uint8_t>> encodePhoto(const ZKAssetEmslModel& model, const std::vector<uint8_t>& original)
{
    auto image = TRY(tov::Image::fromData(original));
    // The output size is in pixels; the resize draws in points at the screen's scale.
    double scale = tov::Device::current().scale;
    tov::Size target { model.afterVideoSize.width / scale, model.afterVideoSize.height / scale };
    auto resized = TRY(ZKImageCompressOemgTool::ResizeImageWithImageAndSizeScale(*image, target, false));
    auto jpeg = TRY(resized->jpegData(model.compressionQuality));
    // A PNG output is the lossless picture of the compressed JPEG, so the quality
    // choice shrinks PNG outputs too.
    if (::strcasecmp(model.outputFormat.c_str(), "png") != 0)
        return jpeg;
    auto decoded = TRY(tov::Image::fromData(jpeg));
    return decoded->pngData();
}

} // namespace

void ZKAssetModelCompressEocuUtil::compressImageResourceComplete(const std::shared_ptr<ZKAssetEmslModel>& model, Completion complete)
{
    if (!model || !model->asset)
        return failResourceComplete(std::move(complete));
    auto name = outputFileName(originalFilenameOfAsset(*model->asset), model->outputFormat, "Photo");
    if (!name || !outputSizeIsValid(*model)) {
        tov::logLine("Compress: refusing a photo without output size or format");
        return failResourceComplete(std::move(complete));
    }
    std::string path = ZKFileManagerPaths::renameFileNameForDestFilePath(ZKFileManagerPaths::pathInDocuments() + "/" + *name);
    announceStart(model, path);

    // The service's data request answers every time, also without data (a failed
    // download, a missing file), so an original that never arrives still ends the item.
    auto self = shared_from_this();
    ZKOSFenwaImageIccpManager::manager()->requestImageDataForAssetCompletionProgressHandler(
        model->asset,
        [self, model, path, complete](std::optional<std::vector<uint8_t>> data, const std::string&, int, const tov::RequestInfo& info) {
            if (info.degraded)
                return;
            if (!data) {
                tov::logLine("Compress: the photo library gave no photo for " + path);
                self->failResourceComplete(complete);
                return;
            }
            // Answers arrive on main; drawing and encoding run off it.
            tov::DispatchQueue::global()->async([self, model, path, complete, data = std::move(*data)]() mutable {
                self->writePhoto(model, path, std::move(data), complete);
            });
        },
        nullptr);
}

void ZKAssetModelCompressEocuUtil::writePhoto(const std::shared_ptr<ZKAssetEmslModel>& model, const std::string& path,
    std::vector<uint8_t> original, Completion complete)
{
    auto encoded = encodePhoto(*model, original);
    // Staged beside the destination and moved there only when complete, never over a
    // file that appeared meanwhile: the name holds the whole photo or nothing.
    tov::ErrorOr<void> written = encoded.isError()
        ? tov::ErrorOr<void>(encoded.error())
        : tov::StagedFile::writeNewFile(path, std::string_view(reinterpret_cast<const char*>(encoded.value().data()), encoded.value().size()));
    if (written.isError()) {
        tov::logLine("Compress: the photo " + path + " was not written: " + written.error().toString());
        announceFailure();
    } else {
        announceEnd(model, encoded.value().size());
    }
    if (complete)
        complete(true);
}
