/*
 * Opens movie files through the media framework and turns what it loads into the library's
 * ProbedMedia. The probe loads the asset before reading its tracks; the first video track decides
 * type, size and frame rate, and audio counts only when there is no video track.
 */
#include "platform/photos/internal/MediaBridge.h"

#include "platform/media/Asset.h"
#include "platform/photos/PhotosTypes.h"

#include <cmath>

namespace tov::photos {

ErrorOr<ProbedMedia> probeMovie(const std::string& path)
{
    auto asset = Asset::createWithURL(path);
    if (auto loaded = asset->load(); loaded.isError()) {
        Error error = Error::make(kPhotosErrorDomain, PhotosErrorCode::InvalidResource, "Not a readable movie: " + loaded.error().localizedDescription());
        // Keeps the framework's error as the cause; it is released only now because the message
        // above still reads its description.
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
        if (width <= 0 || height <= 0)
            return Error::make(kPhotosErrorDomain, PhotosErrorCode::InvalidResource, "The movie's picture has no size.");
        // A quarter turn (b and c non-zero) shows the stored height as the width.
        const auto& t = track->preferredTransform;
        // A 1920x1080 track with b = 1 and c = -1 is reported as 1080x1920. Comparing with 0.5
        // rather than 0 tolerates small rounding errors in the matrix.
        if (std::fabs(t.b) > 0.5 && std::fabs(t.c) > 0.5)
            std::swap(width, height);
        probed.mediaType = AssetMediaType::Video;
        probed.pixelWidth = static_cast<int64_t>(std::lround(width));
        probed.pixelHeight = static_cast<int64_t>(std::lround(height));
        probed.frameRate = track->nominalFrameRate;
    } else if (!audioTracks.empty()) {
        probed.mediaType = AssetMediaType::Audio;
    } else {
        return Error::make(kPhotosErrorDomain, PhotosErrorCode::InvalidResource, "The file has no video or audio track.");
    }
    MediaTime duration = asset->duration();
    // An invalid duration reads as 0 and does not fail the probe.
    probed.duration = duration.isValid() ? duration.seconds() : 0;
    return probed;
}

std::shared_ptr<Asset> openMediaAsset(const std::string& path)
{
    return Asset::createWithURL(path);
}

} // namespace tov::photos
