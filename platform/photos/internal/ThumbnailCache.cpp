#include "platform/photos/internal/ThumbnailCache.h"

#include "platform/graphics/Image.h"
#include "platform/photos/internal/FileStore.h"
#include "platform/photos/internal/Identifiers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tov {

std::string ThumbnailCache::pathFor(const AssetRecord& record) const
{
    // The stored file's generated name, never the original one.
    std::string base = record.storedFilename.substr(0, record.storedFilename.find('.'));
    return m_folder + "/" + base + ".jpg";
}

std::shared_ptr<Image> ThumbnailCache::cachedThumbnail(const AssetRecord& record) const
{
    auto image = Image::fromFile(pathFor(record));
    return image.isError() ? nullptr : image.releaseValue();
}

ErrorOr<std::shared_ptr<Image>> ThumbnailCache::thumbnail(const AssetRecord& record, const std::shared_ptr<Image>& decodedOriginal)
{
    if (auto cached = cachedThumbnail(record))
        return cached;
    Size upright = decodedOriginal->pixelSize();
    double longSide = std::max(upright.width, upright.height);
    double factor = longSide > kThumbnailSide ? kThumbnailSide / longSide : 1.0;
    Size target { std::max(1.0, std::round(upright.width * factor)), std::max(1.0, std::round(upright.height * factor)) };
    auto thumbnail = TRY(decodedOriginal->scaledTo(target, 1.0));
    auto bytes = TRY(thumbnail->jpegData(0.8));
    std::string path = pathFor(record);
    std::string temporary = path + "." + photos::makeUUID() + ".part";
    TRY(photos::writeFileExclusive(temporary, bytes));
    if (auto moved = photos::moveFile(temporary, path); moved.isError()) {
        std::remove(temporary.c_str());
        return moved.releaseError();
    }
    return thumbnail;
}

} // namespace tov
