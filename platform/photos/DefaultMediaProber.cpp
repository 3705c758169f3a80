#include "platform/photos/DefaultMediaProber.h"

#include "platform/graphics/Image.h"
#include "platform/photos/MediaMetadataReader.h"
#include "platform/photos/internal/FileSniffer.h"
#include "platform/photos/internal/MediaBridge.h"

#include <cmath>

namespace tov {

ErrorOr<ProbedMedia> DefaultMediaProber::probe(const std::string& path)
{
    auto sniffed = photos::sniffFile(path);
    if (sniffed.kind == photos::SniffedFile::Kind::Unknown)
        return Error::make(kPhotosErrorDomain, PhotosErrorCode::InvalidResource, "Not a photo or video this library can take.");

    ProbedMedia probed;
    if (sniffed.kind == photos::SniffedFile::Kind::Image) {
        auto image = Image::fromFile(path);
        if (image.isError()) {
            Error error = Error::make(kPhotosErrorDomain, PhotosErrorCode::InvalidResource, "The image cannot be read: " + image.error().localizedDescription());
            error.underlying = std::make_shared<Error>(image.releaseError());
            return error;
        }
        Size upright = image.value()->pixelSize();
        probed.mediaType = AssetMediaType::Image;
        probed.pixelWidth = static_cast<int64_t>(std::lround(upright.width));
        probed.pixelHeight = static_cast<int64_t>(std::lround(upright.height));
        probed.orientation = exifFromImageOrientation(image.value()->orientation());
        auto metadata = MediaMetadataReader::readImageMetadata(path);
        probed.creationDate = metadata.creationDate;
        probed.location = metadata.location;
    } else {
        probed = TRY(photos::probeMovie(path));
        auto metadata = MediaMetadataReader::readMovieMetadata(path);
        probed.creationDate = metadata.creationDate;
        probed.location = metadata.location;
    }
    probed.uniformTypeIdentifier = sniffed.uniformTypeIdentifier;
    probed.preferredExtension = sniffed.extension;
    return probed;
}

} // namespace tov
