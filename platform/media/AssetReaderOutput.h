#pragma once

// The base of a reader's outputs. Each output runs its own stage thread (its own
// demuxer and decoders on the same file, so outputs never wait for each other)
// that fills a small bounded queue; copyNextSampleBuffer takes from it, blocking
// until a sample, the end or a failure is there. Thread-safe; owned by the
// caller and by the reader it is added to.

#include "platform/foundation/ErrorOr.h"
#include "platform/media/MediaConstants.h"
#include "platform/media/SampleBuffer.h"
#include "platform/media/TimeRange.h"
#include "platform/media/ffmpeg/BoundedQueue.h"

#include <memory>
#include <stop_token>
#include <thread>
#include <variant>

namespace tov {

class Asset;
namespace ff {
class ReaderCore;
}

class AssetReaderOutput : public std::enable_shared_from_this<AssetReaderOutput> {
public:
    virtual ~AssetReaderOutput();
    virtual MediaType mediaType() const = 0;

    // Accepted for the platform's sake; samples are never copied here anyway.
    bool alwaysCopiesSampleData { true };

    // The next sample; null at the clean end of the output; an error when
    // reading failed (the reader is failed too) or the reader is not reading.
    ErrorOr<std::shared_ptr<SampleBuffer>> copyNextSampleBuffer();

protected:
    using Item = std::variant<std::shared_ptr<SampleBuffer>, Error>;
    // The queue holds at most queueCapacity samples and, of pictures, at most
    // ff::kPictureQueueBytes (ff::BoundedQueue), whatever the output: its memory
    // follows the picture size, not a count chosen for one size.
    explicit AssetReaderOutput(size_t queueCapacity);

    // What a stage may use: the reader's asset and range, the stop token, and
    // deliver() to hand over a sample (false: stop, the reader is done with it).
    struct StageContext {
        std::shared_ptr<Asset> asset;
        TimeRange timeRange;
        std::stop_token stop;
    };
    bool deliver(std::shared_ptr<SampleBuffer> sample, const StageContext& context);
    // Produces every sample of the output in order; returns at the end, or an error.
    virtual ErrorOr<void> run(const StageContext& context) = 0;
    // Set-up checks made when the output is added and when reading starts.
    virtual ErrorOr<void> validate(const std::shared_ptr<Asset>& asset) const = 0;
    // Stops and joins the stage. Subclass destructors call it first, so the stage
    // never runs into a half-destroyed object.
    void stop();

private:
    friend class AssetReader;
    void start(std::shared_ptr<ff::ReaderCore> core, std::shared_ptr<Asset> asset, TimeRange range);

    ff::BoundedQueue<Item> m_queue;
    std::shared_ptr<ff::ReaderCore> m_core;
    bool m_ended { false };
    std::jthread m_stage;
};

} // namespace tov
