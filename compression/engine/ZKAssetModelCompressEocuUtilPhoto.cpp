// The compress driver's photo items: the original photo is fetched through the
// picker's photo-library service, drawn into the output size, encoded as JPEG (and,
// for PNG outputs, re-encoded losslessly from that JPEG) and written into Documents.

#include "compression/engine/ZKAssetModelCompressEocuUtil.h"

#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/engine/ZKImageCompressOemgTool.h"
#include "frame/ZKFileManagerPaths.h"
#include "picker/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Image.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <strings.h>
#include <unistd.h>

namespace {

constexpr const char* kPhotoErrorDomain = "ZKAssetModelCompressEocuUtil";

tov::Error writeError(const std::string& what)
{
    return tov::Error::make(kPhotoErrorDomain, errno, what + ": " + std::strerror(errno));
}

// Writes data to path without ever replacing a file there: the bytes go to a new
// temporary file in the app's tmp, are flushed, and are then moved to path only when
// nothing exists there yet. On failure nothing remains of the attempt.
tov::ErrorOr<void> writeNewFileAtomically(const std::string& path, const std::vector<uint8_t>& data)
{
    std::string temporary = (tov::Sandbox::current()->temporaryDirectory() / "photo-XXXXXX").string();
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return writeError("Cannot create a temporary file");
    size_t written = 0;
    while (written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            auto error = writeError("Cannot write the photo");
            ::close(fd);
            ::unlink(temporary.c_str());
            return error;
        }
        written += size_t(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        auto error = writeError("Cannot flush the photo");
        ::unlink(temporary.c_str());
        return error;
    }
    if (!ZKFileManagerPaths::moveFileToFilePath(temporary, path)) {
        ::unlink(temporary.c_str());
        return tov::Error::make(kPhotoErrorDomain, EEXIST, "Cannot move the photo to " + path);
    }
    return {};
}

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
    tov::ErrorOr<void> written = encoded.isError() ? tov::ErrorOr<void>(encoded.error()) : writeNewFileAtomically(path, encoded.value());
    if (written.isError()) {
        tov::logLine("Compress: the photo " + path + " was not written: " + written.error().toString());
        announceFailure();
    } else {
        announceEnd(model, encoded.value().size());
    }
    if (complete)
        complete(true);
}
