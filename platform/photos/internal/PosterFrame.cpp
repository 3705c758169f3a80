#include "platform/photos/internal/PosterFrame.h"

#include "platform/graphics/Image.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/photos/PhotosTypes.h"

namespace tov::photos {

ErrorOr<std::shared_ptr<Image>> readPosterFrame(const std::string& path)
{
    auto generator = AssetImageGenerator::create(Asset::createWithURL(path));
    generator->appliesPreferredTrackTransform = true;
    // The first picture as stored: no aperture scaling, so the poster has the
    // movie's own pixel size.
    generator->apertureMode = kAssetImageGeneratorApertureModeEncodedPixels;
    auto image = generator->copyCGImageAtTime(MediaTime::zero());
    if (image.isError()) {
        Error error = Error::make(kPhotosErrorDomain, PhotosErrorCode::InvalidResource, "No poster frame: " + image.error().localizedDescription());
        error.underlying = std::make_shared<Error>(image.releaseError());
        return error;
    }
    // Callers draw and encode the poster as plain pixels, so it leaves upright.
    return image.value()->normalized();
}

} // namespace tov::photos
