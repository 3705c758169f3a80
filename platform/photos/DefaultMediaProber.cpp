/*
 * Works out what a media file is before anything else is read from it. The sniffed kind picks one
 * of two paths: images are decoded through Image, and everything else that is recognised goes to
 * probeMovie. Both paths fill the same ProbedMedia, then add date and location from the metadata
 * reader and the type identifier and extension from the sniffer. Failures come back as
 * InvalidResource errors, with the decoder's or loader's own error attached as the underlying one.
 */
#include "platform/photos/DefaultMediaProber.h"

#include "platform/graphics/Image.h"
#include "platform/media/Asset.h"
#include "platform/media/VideoOrientation.h"
#include "platform/photos/MediaMetadataReader.h"
#include "platform/photos/internal/FileSniffer.h"

#include <cmath>

namespace tov {

namespace {

// Duration, display-oriented size (the preferred transform's quarter turns applied)
// and frame rate of a movie file; audio-only files read as audio.
ErrorOr<ProbedMedia> probeMovie(const std::string& path)
{
    auto asset = Asset::createWithURL(path);
    if (auto loaded = asset->load(); loaded.isError()) {
        // The description is copied into the message before releaseError gives the loader's error
        // away, so these two statements cannot change places.
        Error error = Error::make(kPhotosErrorDomain, PhotosErrorCode::InvalidResource, "Not a readable movie: " + loaded.error().localizedDescription());
        error.underlying = std::make_shared<Error>(loaded.releaseError());
        return error;
    }
    ProbedMedia probed;
    auto videoTracks = asset->tracksWithMediaType(MediaType::Video);
    auto audioTracks = asset->tracksWithMediaType(MediaType::Audio);
    if (!videoTracks.empty()) {
        const auto& track = videoTracks.front();
        double width = track->naturalSize.width;
        double height = track->naturalSize.height;
        // Tested before rounding, so a track without a real picture size is refused instead of
        // being stored with zero or negative pixels.
        if (width <= 0 || height <= 0)
            return Error::make(kPhotosErrorDomain, PhotosErrorCode::InvalidResource, "The movie's picture has no size.");
        // A track stored as 1920x1080 with a quarter turn is reported as 1080x1920, the way it is
        // shown.
        if (VideoOrientation::swapsWidthAndHeight(track->preferredTransform))
            std::swap(width, height);
        probed.mediaType = AssetMediaType::Video;
        probed.pixelWidth = static_cast<int64_t>(std::lround(width));
        probed.pixelHeight = static_cast<int64_t>(std::lround(height));
        probed.frameRate = track->nominalFrameRate;
    } else if (!audioTracks.empty()) {
        // Size and frame rate keep their defaults here, since there is no picture to measure.
        probed.mediaType = AssetMediaType::Audio;
    } else {
        return Error::make(kPhotosErrorDomain, PhotosErrorCode::InvalidResource, "The file has no video or audio track.");
    }
    MediaTime duration = asset->duration();
    // A duration that is not valid becomes 0, so callers cannot tell it from an empty movie.
    probed.duration = duration.isValid() ? duration.seconds() : 0;
    return probed;
}

} // namespace

ErrorOr<ProbedMedia> DefaultMediaProber::probe(const std::string& path)
{
    auto sniffed = photos::sniffFile(path);
    // An unknown kind is turned away before any decoder opens the file.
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
        // The assignment replaces the whole struct, so date, location, type identifier and
        // extension must be filled in after it. A failed probe returns from here with probeMovie's
        // error.
        probed = TRY(probeMovie(path));
        auto metadata = MediaMetadataReader::readMovieMetadata(path);
        probed.creationDate = metadata.creationDate;
        probed.location = metadata.location;
    }
    probed.uniformTypeIdentifier = sniffed.uniformTypeIdentifier;
    probed.preferredExtension = sniffed.extension;
    return probed;
}

} // namespace tov
