#include "compression/engine/ZKAssetEmslModel.h"

#include "compression/engine/EngineNumbers.h"
#include "compression/engine/ZKOSFilesizeCata.h"
#include "platform/photos/AssetResource.h"
#include "platform/photos/PhotoAsset.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

std::shared_ptr<ZKAssetEmslModel> ZKAssetEmslModel::create()
{
    return std::shared_ptr<ZKAssetEmslModel>(new ZKAssetEmslModel);
}

namespace {

// The platform's usual text form of a size: "{1080, 1920}".
std::string sizeText(tov::Size size)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "{%g, %g}", size.width, size.height);
    return buffer;
}

// The extension of a file name as the platform reads it: the text after the last
// "." of the last path component, "" when there is none.
std::string pathExtension(const std::string& fileName)
{
    std::string name = fileName.substr(fileName.find_last_of('/') == std::string::npos ? 0 : fileName.find_last_of('/') + 1);
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0)
        return "";
    return name.substr(dot + 1);
}

std::string lowercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

tov::Size pixelSizeOf(const tov::PhotoAsset& asset)
{
    return { static_cast<double>(asset.pixelWidth), static_cast<double>(asset.pixelHeight) };
}

} // namespace

uint64_t ZKAssetEmslModel::bitRateForFileSize(uint64_t bytes, double duration)
{
    // A zero or unknown duration has no bit rate; dividing would give infinity.
    if (!(duration > 0))
        return 0;
    float bits = static_cast<float>(bytes * 8);
    double rate = static_cast<double>(bits) / duration;
    return std::isfinite(rate) ? ZKEngineNumbers::truncToUInt64(rate) : 0;
}

std::shared_ptr<ZKAssetEmslModel> ZKAssetEmslModel::modelWithAsset(std::shared_ptr<const tov::PhotoAsset> asset)
{
    auto model = create();
    model->videoCodec = 0;
    model->asset = asset;
    if (!asset)
        return model;
    model->duration = asset->duration;
    model->beforeVideoSize = pixelSizeOf(*asset);
    if (asset->mediaType == tov::AssetMediaType::Video) {
        // For a video the size is known at once, so both values are set on return.
        ZKOSFilesizeCata::calculateFileSizeInBytesWithCompletionBlock(*asset, [model](uint64_t bytes, std::optional<tov::Error>) {
            model->beforeVideoFileSize = bytes;
            model->beforeBitRate = bitRateForFileSize(bytes, model->asset->duration);
        });
        model->outputFormat = "mp4";
    } else if (asset->mediaType == tov::AssetMediaType::Image) {
        auto resources = tov::AssetResource::assetResourcesForAsset(*asset);
        if (!resources.empty()) {
            model->beforeVideoFileSize = static_cast<uint64_t>(std::max<int64_t>(0, ZKEngineNumbers::integerValue(resources.front().valueForKey("fileSize"))));
            model->outputFormat = lowercased(pathExtension(resources.front().originalFilename)) == "png" ? "png" : "jpg";
        } else {
            model->outputFormat = "jpg";
        }
    }
    model->beforeFrameRate = -1;
    return model;
}

void ZKAssetEmslModel::updateAssetModelValue()
{
    if (!asset)
        return;
    duration = asset->duration;
    beforeVideoSize = pixelSizeOf(*asset);
    // Videos answer before the call returns; photos later on the main queue, and only
    // while the model is still alive.
    std::weak_ptr<ZKAssetEmslModel> weakSelf = weak_from_this();
    ZKOSFilesizeCata::calculateFileSizeInBytesWithCompletionBlock(*asset, [weakSelf](uint64_t bytes, std::optional<tov::Error>) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        self->beforeVideoFileSize = bytes;
        self->beforeBitRate = bitRateForFileSize(bytes, self->asset->duration);
        self->afterBitRate = self->beforeBitRate;
        self->afterVideoFileSize = ZKEngineNumbers::truncToUInt64(self->duration * static_cast<double>(self->afterBitRate) * 0.125);
    });
    afterVideoSize = beforeVideoSize;
}

std::string ZKAssetEmslModel::description() const
{
    return "_beforeVideoSize: " + sizeText(beforeVideoSize)
        + ", _beforeBitRate: " + std::to_string(beforeBitRate)
        + ", _beforeVideoFileSize: " + std::to_string(beforeVideoFileSize)
        + ", _afterVideoSize: " + sizeText(afterVideoSize)
        + ", _afterBitRate: " + std::to_string(afterBitRate)
        + ", _afterVideoFileSize: " + std::to_string(afterVideoFileSize);
}
