/*
 * Runs an output's production on its own thread and hands the results to the caller through a
 * bounded queue. The stage pushes samples, then an error if production failed, and closes the
 * queue last; the caller takes items until none are left. The reader core holds the status, which
 * decides whether an empty queue means a clean end, a failure or a cancellation.
 */
#include "platform/media/AssetReaderOutput.h"

#include "platform/media/MediaError.h"
#include "platform/media/ffmpeg/PictureBytes.h"
#include "platform/media/ffmpeg/ReaderCore.h"

namespace tov {

AssetReaderOutput::AssetReaderOutput(size_t queueCapacity)
    : m_queue(queueCapacity, ff::kPictureQueueBytes, [](const Item& item) {
        auto* sample = std::get_if<std::shared_ptr<SampleBuffer>>(&item);
        return sample ? ff::pictureBytes(*sample) : 0;
    })
{
}

AssetReaderOutput::~AssetReaderOutput() { stop(); }

void AssetReaderOutput::start(std::shared_ptr<ff::ReaderCore> core, std::shared_ptr<Asset> asset, TimeRange range)
{
    m_core = core;
    // The stage: runs the output's production and ends with an end (the queue
    // closes after the last sample) or a failure (an error item, then the close).
    m_stage = std::jthread([this, asset = std::move(asset), range](std::stop_token stop) {
        StageContext context { asset, range, stop };
        auto result = run(context);
        // The error is pushed before the close, so it comes out after the samples already queued.
        // One that follows a stop request is dropped.
        if (result.isError() && !stop.stop_requested())
            m_queue.push(result.releaseError(), stop);
        m_queue.close();
    });
}

void AssetReaderOutput::stop()
{
    // A joined thread is no longer joinable, so the base destructor's call does nothing after a
    // subclass destructor has already stopped the stage.
    if (m_stage.joinable()) {
        m_stage.request_stop();
        m_queue.close();
        m_stage.join();
    }
}

bool AssetReaderOutput::deliver(std::shared_ptr<SampleBuffer> sample, const StageContext& context)
{
    return m_queue.push(std::move(sample), context.stop);
}

ErrorOr<std::shared_ptr<SampleBuffer>> AssetReaderOutput::copyNextSampleBuffer()
{
    auto core = m_core;
    if (!core)
        return makeMediaError(kMediaErrorOperationNotAllowed, "copyNextSampleBuffer before startReading");
    auto status = core->status();
    if (status == ff::ReaderStatus::Failed)
        return *core->error();
    if (status == ff::ReaderStatus::Cancelled)
        return makeMediaError(kMediaErrorOperationCancelled, "Reading was cancelled");
    if (m_ended)
        return std::shared_ptr<SampleBuffer>();
    auto item = m_queue.pop();
    if (item) {
        if (auto* sample = std::get_if<std::shared_ptr<SampleBuffer>>(&*item))
            return std::move(*sample);
        core->fail(std::get<Error>(*item));
        return *core->error();
    }
    // The reader may have failed or been cancelled while the pop waited, so the status is read
    // again before an empty queue counts as the end.
    status = core->status();
    if (status == ff::ReaderStatus::Failed)
        return *core->error();
    if (status == ff::ReaderStatus::Cancelled)
        return makeMediaError(kMediaErrorOperationCancelled, "Reading was cancelled");
    m_ended = true;
    core->outputEnded();
    return std::shared_ptr<SampleBuffer>();
}

} // namespace tov
