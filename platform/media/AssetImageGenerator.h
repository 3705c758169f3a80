#pragma once

// Makes still images of an asset's first video track at given times: one at a time
// synchronously, or in batches asynchronously. Settings say whether the track's
// preferred transform is applied (upright images), the largest size wanted, how far
// before and after each time a picture may come from (a key frame inside the
// tolerance is taken as is; zero tolerance decodes the exact picture) and the
// aperture mode. Thread-safe. Batches run in order on the generator's own queue;
// every requested time gets exactly one answer, on that queue: an image, a failure or
// a cancel. A batch keeps the generator alive until it has answered every time.

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/media/Asset.h"
#include "platform/media/MediaTime.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tov {

namespace ff {
class FrameSeeker;
class ImageMaker;
}

enum class AssetImageGeneratorResult {
    Succeeded = 0,
    Failed = 1,
    Cancelled = 2,
};

// Aperture modes: the clean and production apertures apply the pixel aspect ratio;
// encoded pixels shows the stored pixels as they are.
inline constexpr const char* kAssetImageGeneratorApertureModeCleanAperture = "CleanAperture";
inline constexpr const char* kAssetImageGeneratorApertureModeProductionAperture = "ProductionAperture";
inline constexpr const char* kAssetImageGeneratorApertureModeEncodedPixels = "EncodedPixels";

class AssetImageGenerator : public std::enable_shared_from_this<AssetImageGenerator> {
public:
    using CompletionHandler = std::function<void(MediaTime requestedTime, std::shared_ptr<Image> image, MediaTime actualTime,
        AssetImageGeneratorResult result, std::optional<Error> error)>;

    static std::shared_ptr<AssetImageGenerator> create(std::shared_ptr<Asset> asset);
    ~AssetImageGenerator();

    const std::shared_ptr<Asset>& asset() const { return m_asset; }

    // Set before asking; each request takes the values it finds.
    bool appliesPreferredTrackTransform { false };
    // 0 on a side: no limit there. Images are scaled down to fit, aspect kept.
    Size maximumSize;
    std::string apertureMode { kAssetImageGeneratorApertureModeCleanAperture };
    MediaTime requestedTimeToleranceBefore { MediaTime::positiveInfinity() };
    MediaTime requestedTimeToleranceAfter { MediaTime::positiveInfinity() };

    // The image at time (actualTime, when given, gets the picture's own time).
    // Fails with kMediaErrorNoImageAtTime past the end or without video.
    ErrorOr<std::shared_ptr<Image>> copyCGImageAtTime(MediaTime requestedTime, MediaTime* actualTime = nullptr);
    // Answers every time of the batch, in order, on the generator's queue.
    void generateCGImagesAsynchronouslyForTimes(std::vector<MediaTime> requestedTimes, CompletionHandler handler);
    // Every time not yet answered, of every batch asked before this call, is
    // answered Cancelled.
    void cancelAllCGImageGeneration();

private:
    explicit AssetImageGenerator(std::shared_ptr<Asset> asset);

    struct Settings {
        bool upright;
        Size maximumSize;
        bool applyPixelAspect;
        MediaTime before;
        MediaTime after;
    };
    Settings currentSettings() const;
    // Runs on the caller's thread with the seeker and maker given.
    ErrorOr<std::shared_ptr<Image>> generate(const Settings& settings, MediaTime time, MediaTime* actualTime, std::unique_ptr<ff::FrameSeeker>& seeker,
        ff::ImageMaker& maker);

    const std::shared_ptr<Asset> m_asset;
    const std::shared_ptr<DispatchQueue> m_queue;
    // Batches asked before the last cancel carry an older number.
    std::atomic<uint64_t> m_cancelGeneration { 0 };

    // Guarded by m_syncMutex: the decoder of synchronous requests.
    std::mutex m_syncMutex;
    std::unique_ptr<ff::FrameSeeker> m_syncSeeker;
    std::unique_ptr<ff::ImageMaker> m_syncMaker;

    // Queue only: the decoder of batches.
    std::unique_ptr<ff::FrameSeeker> m_batchSeeker;
    std::unique_ptr<ff::ImageMaker> m_batchMaker;
};

} // namespace tov
