/*
 * Decodes thumbnails for many batches of times with one image generator per asset, on one serial
 * queue. generate() wraps its times and callback in a batch and hands it to the shared decoder,
 * whose drain loop takes one time after another, decodes it and answers. Cancelling only marks
 * batches; the loop still answers their remaining times, without an image. The mutex guards the
 * list and the running flag and is released before decoding and answering.
 */
#include "timeline/FrameImageSource.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/media/AssetImageGenerator.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

// The position in the times is moved only under the decoder's mutex. The cancel flag is atomic
// because it is set without that mutex while the queue may be reading it.
struct Batch {
    FrameImageSource::Settings settings;
    std::vector<tov::MediaTime> times;
    size_t next { 0 };
    FrameImageSource::Answer answer;
    std::atomic<bool> cancelled { false };
};

class SharedDecoder final : public std::enable_shared_from_this<SharedDecoder> {
public:
    explicit SharedDecoder(const std::shared_ptr<tov::Asset>& asset)
        : m_generator(tov::AssetImageGenerator::create(asset))
        , m_queue(tov::DispatchQueue::createSerial("FrameImageSource"))
    {
        m_generator->appliesPreferredTrackTransform = true;
    }

    const std::shared_ptr<tov::Asset>& asset() const { return m_generator->asset(); }

    void add(std::shared_ptr<Batch> batch)
    {
        {
            std::lock_guard lock(m_mutex);
            m_batches.push_back(std::move(batch));
            // A running drain loop will find the new batch by itself. The flag is set here and
            // cleared in take() under the same mutex, so a batch cannot slip in between the loop's
            // last look and its end.
            if (m_running)
                return;
            m_running = true;
        }
        m_queue->async([self = shared_from_this()] { self->drain(); });
    }

private:
    // The next time to answer: a cancelled batch's first (no decoding), else the
    // newest batch's. A batch leaves the list with its last time.
    std::pair<std::shared_ptr<Batch>, tov::MediaTime> take()
    {
        std::lock_guard lock(m_mutex);
        if (m_batches.empty()) {
            m_running = false;
            return {};
        }
        auto it = std::find_if(m_batches.begin(), m_batches.end(), [](const auto& batch) { return batch->cancelled.load(); });
        // The newest batch overtakes older ones even in the middle: if A has two times left when B
        // is added, B is answered whole and A goes on afterwards.
        if (it == m_batches.end())
            it = std::prev(m_batches.end());
        std::shared_ptr<Batch> batch = *it;
        // Relies on a listed batch having a time left. generate() turns empty batches away, and a
        // batch is erased below along with its last time.
        const tov::MediaTime time = batch->times[batch->next++];
        if (batch->next == batch->times.size())
            m_batches.erase(it);
        return { std::move(batch), time };
    }

    void drain()
    {
        while (true) {
            auto [batch, time] = take();
            if (!batch)
                return;
            std::shared_ptr<tov::Image> image;
            // Asked again because the batch may have been cancelled since it was taken. A decode
            // already under way is not interrupted.
            if (!batch->cancelled.load()) {
                // Set anew for every picture, since consecutive times may belong to batches with
                // different settings.
                m_generator->maximumSize = batch->settings.maximumSize;
                m_generator->requestedTimeToleranceBefore = batch->settings.tolerance;
                m_generator->requestedTimeToleranceAfter = batch->settings.tolerance;
                auto made = m_generator->copyCGImageAtTime(time);
                if (!made.isError())
                    image = made.releaseValue();
            }
            // Answered after a failure as well, with no image, so that the caller can count its
            // answers. No lock is held, so the callback may queue further batches.
            batch->answer(time, std::move(image));
        }
    }

    // Its settings are written and read on the queue only.
    const std::shared_ptr<tov::AssetImageGenerator> m_generator;
    const std::shared_ptr<tov::DispatchQueue> m_queue;
    std::mutex m_mutex;
    // Guarded by m_mutex: batches with times left, oldest first.
    std::vector<std::shared_ptr<Batch>> m_batches;
    bool m_running { false };
};

class GeneratorSource final : public FrameImageSource {
public:
    GeneratorSource(std::shared_ptr<SharedDecoder> decoder, const Settings& settings)
        : m_decoder(std::move(decoder))
        , m_settings(settings)
    {
    }

    void generate(std::vector<tov::MediaTime> times, Answer answer) override
    {
        if (times.empty())
            return;
        auto batch = std::make_shared<Batch>();
        batch->settings = m_settings;
        batch->times = std::move(times);
        batch->answer = std::move(answer);
        m_batches.push_back(batch);
        m_decoder->add(std::move(batch));
    }

    void cancel() override
    {
        for (const auto& batch : m_batches)
            batch->cancelled = true;
    }

private:
    const std::shared_ptr<SharedDecoder> m_decoder;
    const Settings m_settings;
    std::vector<std::shared_ptr<Batch>> m_batches;
};

}

FrameImageSource::Factory FrameImageSource::makeGenerators()
{
    // Copies of the returned function share this one slot. Another asset replaces the decoder in
    // it, while sources made earlier keep theirs alive until they go. The slot has no lock, so
    // calls to the factory must not overlap.
    auto current = std::make_shared<std::shared_ptr<SharedDecoder>>();
    return [current](const std::shared_ptr<tov::Asset>& asset, const Settings& settings) -> std::shared_ptr<FrameImageSource> {
        if (!*current || (*current)->asset() != asset)
            *current = std::make_shared<SharedDecoder>(asset);
        return std::make_shared<GeneratorSource>(*current, settings);
    };
}
