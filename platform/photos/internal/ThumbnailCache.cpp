/*
 * Keeps JPEG files in one folder, named after the base of the stored file's name. Both thumbnail
 * and poster try the kept file first, and otherwise make the image, write it through store and
 * return the one just made. They differ when the write fails: thumbnail hands the error to its
 * caller, while poster ignores it.
 */
#include "platform/photos/internal/ThumbnailCache.h"

#include "platform/graphics/Image.h"
#include "platform/photos/internal/FileStore.h"
#include "platform/photos/internal/Identifiers.h"
#include "platform/photos/internal/PosterFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tov {

std::string ThumbnailCache::pathFor(const AssetRecord& record) const
{
    // The stored file's generated name, never the original one.
    std::string base = record.storedFilename.substr(0, record.storedFilename.find('.'));
    // A stored name "AB12.mov" gives "AB12.jpg" in the folder; a name without a dot is used whole.
    return m_folder + "/" + base + ".jpg";
}

std::shared_ptr<Image> ThumbnailCache::cachedThumbnail(const AssetRecord& record) const
{
    auto image = Image::fromFile(pathFor(record));
    return image.isError() ? nullptr : image.releaseValue();
}

Size ThumbnailCache::thumbnailSizeFor(Size upright)
{
    const double shortSide = std::min(upright.width, upright.height);
    const double longSide = std::max(upright.width, upright.height);
    // Written as a negation so that NaN is caught along with zero and negative sides, before the
    // divisions below.
    if (!(shortSide > 0))
        return upright;
    // The tightest of three limits wins. For 4000x3000 they are 1, 400/3000 and 1200/4000, so the
    // short side decides and the result is 533x400. For 8000x1000 they are 1, 0.4 and 0.15, so the
    // long side decides: 1200x150.
    const double factor = std::min({ 1.0, kThumbnailSide / shortSide, 3.0 * kThumbnailSide / longSide });
    // The floor of 1 matters for extreme shapes: 10000x2 scales by 0.12, and its height of 0.24
    // would round to 0.
    return { std::max(1.0, std::round(upright.width * factor)), std::max(1.0, std::round(upright.height * factor)) };
}

ErrorOr<std::shared_ptr<Image>> ThumbnailCache::thumbnail(const AssetRecord& record, const std::shared_ptr<Image>& decodedOriginal)
{
    const Size target = thumbnailSizeFor(decodedOriginal->pixelSize());
    // The target is already rounded to whole pixels, so an exact comparison works.
    if (auto cached = cachedThumbnail(record); cached && cached->pixelSize() == target)
        return cached;
    auto thumbnail = TRY(decodedOriginal->scaledTo(target, 1.0));
    TRY(store(pathFor(record), TRY(thumbnail->jpegData(0.8))));
    return thumbnail;
}

ErrorOr<std::shared_ptr<Image>> ThumbnailCache::poster(const AssetRecord& record, const std::string& storedPath)
{
    // Unlike a thumbnail, a kept poster is accepted at whatever size it has.
    if (auto cached = cachedPoster(record))
        return cached;
    std::string path = posterPathFor(record);
    auto poster = TRY(photos::readPosterFrame(storedPath));
    // The cache is a convenience: a poster that cannot be kept is still shown.
    if (auto bytes = poster->jpegData(0.9); !bytes.isError())
        (void)store(path, bytes.value());
    return poster;
}

std::shared_ptr<Image> ThumbnailCache::cachedPoster(const AssetRecord& record) const
{
    auto cached = Image::fromFile(posterPathFor(record));
    return cached.isError() ? nullptr : cached.releaseValue();
}

std::string ThumbnailCache::posterPathFor(const AssetRecord& record) const
{
    std::string path = pathFor(record);
    // The 4 is the length of the ".jpg" that pathFor appends: "AB12.jpg" becomes
    // "AB12-poster.jpg".
    path.insert(path.size() - 4, "-poster");
    return path;
}

ErrorOr<void> ThumbnailCache::store(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The fresh UUID keeps two threads storing the same picture from writing to one temporary
    // file. It lies beside the final path, so the move stays within one folder.
    std::string temporary = path + "." + photos::makeUUID() + ".part";
    TRY(photos::writeFileExclusive(temporary, bytes));
    if (auto moved = photos::moveFile(temporary, path); moved.isError()) {
        std::remove(temporary.c_str());
        return moved.releaseError();
    }
    return {};
}

} // namespace tov
