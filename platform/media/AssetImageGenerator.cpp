/*
 * Turns a requested time into an image by decoding a picture near it and scaling it. Synchronous
 * calls and batches both copy the public settings first and then go through generate(), each path
 * with its own seeker and maker, so the two never share a decoder. A mutex guards one pair, the
 * serial queue the other. Cancelling raises a counter that a batch compares with the value it
 * started from.
 */
#include "platform/media/AssetImageGenerator.h"

#include "platform/media/MediaError.h"
#include "platform/media/VideoOrientation.h"
#include "platform/media/ffmpeg/FrameSeeker.h"
#include "platform/media/ffmpeg/ImageMaker.h"

#include <algorithm>
#include <cmath>

namespace tov {

std::shared_ptr<AssetImageGenerator> AssetImageGenerator::create(std::shared_ptr<Asset> asset)
{
    return std::shared_ptr<AssetImageGenerator>(new AssetImageGenerator(std::move(asset)));
}

AssetImageGenerator::AssetImageGenerator(std::shared_ptr<Asset> asset)
    : m_asset(std::move(asset))
    , m_queue(DispatchQueue::createSerial("AssetImageGenerator"))
    , m_syncMaker(std::make_unique<ff::ImageMaker>())
    , m_batchMaker(std::make_unique<ff::ImageMaker>())
{
}

// Defined here because the header only forward-declares FrameSeeker and ImageMaker, and unique_ptr
// needs the complete types to delete them.
AssetImageGenerator::~AssetImageGenerator() = default;

AssetImageGenerator::Settings AssetImageGenerator::currentSettings() const
{
    // Any mode other than encoded pixels, even an unknown string, applies the pixel aspect.
    return { appliesPreferredTrackTransform, maximumSize, apertureMode != kAssetImageGeneratorApertureModeEncodedPixels, requestedTimeToleranceBefore,
        requestedTimeToleranceAfter };
}

ErrorOr<std::shared_ptr<Image>> AssetImageGenerator::generate(const Settings& settings, MediaTime time, MediaTime* actualTime,
    std::unique_ptr<ff::FrameSeeker>& seeker, ff::ImageMaker& maker)
{
    if (!time.isNumeric())
        return makeMediaError(kMediaErrorNoImageAtTime, "The requested time is not a number: " + time.toString());
    if (auto error = m_asset->loadError())
        return *error;
    auto tracks = m_asset->tracksWithMediaType(MediaType::Video);
    if (tracks.empty())
        return makeMediaError(kMediaErrorNoImageAtTime, "The asset has no video track", m_asset->path());
    const auto& track = tracks.front();
    if (time > m_asset->duration())
        return makeMediaError(kMediaErrorNoImageAtTime, "The requested time " + time.toString() + " lies after the end of the asset", m_asset->path());
    // Opened on the first request and kept in the caller's slot for later ones. If opening fails,
    // TRY returns before the assignment, so the slot stays null and the next request tries again.
    if (!seeker)
        seeker = TRY(ff::FrameSeeker::open(m_asset->path(), track->streamIndex, m_asset->probedStreams()));
    auto picture = TRY(seeker->pictureAt(time, settings.before, settings.after));

    // Sizes: the stored picture (with its pixel aspect when asked), turned upright
    // when asked, fitted into the maximum size, and turned back for decoding.
    double width = picture.frame->width;
    double height = picture.frame->height;
    AVRational sar = picture.frame->sample_aspect_ratio;
    // Only the width changes: 720x576 with a ratio of 64:45 becomes 1024x576. An unset ratio (0)
    // leaves it alone.
    if (settings.applyPixelAspect && sar.num > 0 && sar.den > 0 && sar.num != sar.den)
        width = std::round(width * sar.num / sar.den);
    const AffineTransform& t = track->preferredTransform;
    ImageOrientation orientation = settings.upright ? VideoOrientation::imageOrientation(t) : ImageOrientation::Up;
    // The limits apply to the upright picture: 1920x1080 stored sideways is 1080x1920 upright, so
    // a 540x540 maximum gives a scale of 540/1920 = 0.28125, and outW 540 and outH 303 along the
    // stored axes.
    bool swaps = orientationSwapsAxes(orientation);
    double uprightW = swaps ? height : width;
    double uprightH = swaps ? width : height;
    double scale = 1;
    if (settings.maximumSize.width > 0)
        scale = std::min(scale, settings.maximumSize.width / uprightW);
    if (settings.maximumSize.height > 0)
        scale = std::min(scale, settings.maximumSize.height / uprightH);
    // The small addend keeps a product like 539.9999999 from being floored to 539.
    int outW = std::max(1, int(std::floor(width * scale + 1e-6)));
    int outH = std::max(1, int(std::floor(height * scale + 1e-6)));
    auto image = TRY(maker.makeImage(picture.frame.get(), outW, outH, orientation));
    if (orientation != ImageOrientation::Up)
        image = image->normalized();
    if (actualTime)
        *actualTime = picture.time;
    return image;
}

ErrorOr<std::shared_ptr<Image>> AssetImageGenerator::copyCGImageAtTime(MediaTime requestedTime, MediaTime* actualTime)
{
    Settings settings = currentSettings();
    std::lock_guard lock(m_syncMutex);
    return generate(settings, requestedTime, actualTime, m_syncSeeker, *m_syncMaker);
}

void AssetImageGenerator::generateCGImagesAsynchronouslyForTimes(std::vector<MediaTime> requestedTimes, CompletionHandler handler)
{
    Settings settings = currentSettings();
    // Read on the caller's thread, not in the block, so a cancel that comes while the batch still
    // waits in the queue reaches it too.
    uint64_t generation = m_cancelGeneration.load();
    m_queue->async([self = shared_from_this(), settings, generation, times = std::move(requestedTimes), handler = std::move(handler)] {
        for (const auto& time : times) {
            // An image already being made when the cancel comes still gets its own result.
            if (self->m_cancelGeneration.load() != generation) {
                if (handler)
                    handler(time, nullptr, MediaTime::invalid(), AssetImageGeneratorResult::Cancelled,
                        makeMediaError(kMediaErrorOperationCancelled, "Image generation was cancelled"));
                continue;
            }
            MediaTime actual;
            auto image = self->generate(settings, time, &actual, self->m_batchSeeker, *self->m_batchMaker);
            if (!handler)
                continue;
            if (image.isError())
                handler(time, nullptr, MediaTime::invalid(), AssetImageGeneratorResult::Failed, image.releaseError());
            else
                handler(time, image.releaseValue(), actual, AssetImageGeneratorResult::Succeeded, std::nullopt);
        }
    });
}

void AssetImageGenerator::cancelAllCGImageGeneration() { ++m_cancelGeneration; }

} // namespace tov
