/*
 * Ties a set of outputs to one shared core that holds the status and the error. Outputs are
 * collected while the status is Unknown; startReading() then checks the range and starts them all
 * on the same core. A failed check is recorded in the core, which also rules out a second start.
 */
#include "platform/media/AssetReader.h"

#include "platform/media/MediaError.h"
#include "platform/media/ffmpeg/ReaderCore.h"

namespace tov {

ErrorOr<std::shared_ptr<AssetReader>> AssetReader::create(std::shared_ptr<Asset> asset)
{
    if (!asset)
        return makeMediaError(kMediaErrorOperationNotAllowed, "A reader needs an asset");
    TRY(asset->load());
    return std::shared_ptr<AssetReader>(new AssetReader(std::move(asset)));
}

AssetReader::AssetReader(std::shared_ptr<Asset> asset)
    : m_asset(std::move(asset))
    , m_core(std::make_shared<ff::ReaderCore>())
{
}

AssetReader::~AssetReader()
{
    // The core is cancelled before the outputs are stopped, so a stage that ends because of stop()
    // finds the cancel already recorded.
    m_core->cancel();
    for (auto& output : m_outputs)
        output->stop();
}

bool AssetReader::canAddOutput(const std::shared_ptr<AssetReaderOutput>& output) const
{
    if (!output || m_core->status() != ff::ReaderStatus::Unknown || output->m_core)
        return false;
    for (const auto& existing : m_outputs) {
        if (existing == output)
            return false;
    }
    return !output->validate(m_asset).isError();
}

void AssetReader::addOutput(std::shared_ptr<AssetReaderOutput> output)
{
    // A refused output is dropped silently; callers learn of it through canAddOutput().
    if (canAddOutput(output))
        m_outputs.push_back(std::move(output));
}

bool AssetReader::startReading()
{
    if (m_core->status() != ff::ReaderStatus::Unknown)
        return false;
    if (!timeRange.isValid()) {
        m_core->fail(makeMediaError(kMediaErrorOperationNotAllowed, "The reader's time range is not valid: " + timeRange.toString()));
        return false;
    }
    // Before 0 there is nothing to read; the reader does not make pictures up.
    if (timeRange.start < MediaTime::zero()) {
        m_core->fail(makeMediaError(kMediaErrorOperationNotAllowed, "The reader's time range starts before the start of the asset: " + timeRange.toString()));
        return false;
    }
    if (m_outputs.empty()) {
        m_core->fail(makeMediaError(kMediaErrorOperationNotAllowed, "The reader has no outputs"));
        return false;
    }
    // The core learns the number of outputs before the first of them starts.
    if (!m_core->startReading(int(m_outputs.size())))
        return false;
    for (auto& output : m_outputs)
        output->start(m_core, m_asset, timeRange);
    return true;
}

void AssetReader::cancelReading()
{
    m_core->cancel();
    for (auto& output : m_outputs)
        output->stop();
}

// Converts by number, so both enums must keep the same values in the same order.
AssetReaderStatus AssetReader::status() const { return AssetReaderStatus(int(m_core->status())); }

std::optional<Error> AssetReader::error() const { return m_core->error(); }

} // namespace tov
