/*
 * Moves samples from sources to writer inputs until each lane has ended. start counts the lanes
 * and registers a block with each input; the block runs feed, which pulls, delivers and finally
 * calls endLane. Lanes share only the count, the first failure and the end callback, all under one
 * mutex, while a lane's own flag stays on its queue. Lanes must be added before start.
 */
#include "platform/media/SamplePump.h"

#include "platform/media/AssetReaderOutput.h"
#include "platform/media/AssetWriterInput.h"
#include "platform/media/MediaError.h"

namespace tov {

std::shared_ptr<SamplePump> SamplePump::create() { return std::shared_ptr<SamplePump>(new SamplePump()); }

SamplePump::Source SamplePump::sourceFromOutput(const std::shared_ptr<AssetReaderOutput>& output)
{
    return [weakOutput = std::weak_ptr(output)]() -> ErrorOr<std::shared_ptr<SampleBuffer>> {
        auto output = weakOutput.lock();
        if (!output)
            return makeMediaError(kMediaErrorOperationNotAllowed, "The reader output was released while its samples were still wanted");
        return output->copyNextSampleBuffer();
    };
}

void SamplePump::addLane(const std::shared_ptr<AssetWriterInput>& input, std::shared_ptr<DispatchQueue> queue, Source source, Deliver deliver)
{
    if (!deliver) {
        deliver = [weakInput = std::weak_ptr(input)](const std::shared_ptr<SampleBuffer>& sample) {
            auto input = weakInput.lock();
            return input && input->appendSampleBuffer(sample);
        };
    }
    // Each lane is allocated on its own, so the raw pointer captured in start stays valid for as
    // long as the block holds the pump.
    m_lanes.push_back(std::make_unique<Lane>(Lane { input, std::move(queue), std::move(source), std::move(deliver) }));
}

void SamplePump::start(std::function<bool()> shouldStop, Ended ended)
{
    m_shouldStop = std::move(shouldStop);
    if (m_lanes.empty()) {
        // Nothing to feed has ended at once.
        if (ended)
            ended(std::nullopt);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        // The full count is set before any input gets its block: a lane may end on its queue while
        // the loop below is still running, and must not bring the count to zero early.
        m_running = m_lanes.size();
        m_ended = std::move(ended);
    }
    for (auto& lane : m_lanes) {
        auto input = lane->input.lock();
        if (!input) {
            // An input released before the start has nothing to be fed.
            endLane(*lane, std::nullopt);
            continue;
        }
        // The input keeps the queue; the pump lets go of it, since a task on a serial
        // queue must never drop that queue's last reference.
        input->requestMediaDataWhenReadyOnQueue(std::move(lane->queue), [self = shared_from_this(), lane = lane.get()] { self->feed(*lane); });
    }
}

void SamplePump::feed(Lane& lane)
{
    // The block may run again after its lane has ended; returning here keeps the lane from being
    // counted down twice.
    if (lane.ended)
        return;
    auto input = lane.input.lock();
    if (!input)
        return;
    while (input->isReadyForMoreMediaData()) {
        if (m_shouldStop && m_shouldStop())
            return;
        auto next = lane.source();
        if (next.isError())
            return endLane(lane, next.releaseError());
        auto sample = next.releaseValue();
        if (!sample) {
            input->markAsFinished();
            return endLane(lane, std::nullopt);
        }
        if (!lane.deliver(sample))
            return endLane(lane, std::nullopt);
    }
}

void SamplePump::endLane(Lane& lane, std::optional<Error> failure)
{
    lane.ended = true;
    Ended ended;
    std::optional<Error> first;
    {
        std::lock_guard lock(m_mutex);
        // Only the first failure is kept; later ones from other lanes are dropped.
        if (failure && !m_failure)
            m_failure = std::move(failure);
        if (--m_running > 0)
            return;
        // The callback is moved out under the lock but called after it is released, so it runs
        // without holding m_mutex.
        ended = std::move(m_ended);
        m_ended = nullptr;
        first = m_failure;
    }
    if (ended)
        ended(std::move(first));
}

} // namespace tov
