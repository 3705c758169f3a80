#pragma once

// Reads decoded samples out of an asset through outputs (track outputs, an
// audio mix output, a video composition output), over a time range: samples
// keep their source times and only what lies inside the range is delivered
// (audio is cut to the sample at both ends). Thread-safe; outputs are pulled
// from any one thread each. Statuses are numbered as the platform numbers them.

#include "platform/foundation/ErrorOr.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetReaderOutput.h"
#include "platform/media/TimeRange.h"

#include <memory>
#include <optional>
#include <vector>

namespace tov {

namespace ff {
class ReaderCore;
}

enum class AssetReaderStatus {
    Unknown = 0,
    Reading = 1,
    Completed = 2,
    Failed = 3,
    Cancelled = 4,
};

class AssetReader : public std::enable_shared_from_this<AssetReader> {
public:
    // Fails with the asset's load error when the file cannot be read.
    static ErrorOr<std::shared_ptr<AssetReader>> create(std::shared_ptr<Asset> asset);
    ~AssetReader();

    const std::shared_ptr<Asset>& asset() const { return m_asset; }
    // Set before startReading; the default (start 0, duration +∞) reads everything.
    TimeRange timeRange { TimeRange::everything() };

    bool canAddOutput(const std::shared_ptr<AssetReaderOutput>& output) const;
    void addOutput(std::shared_ptr<AssetReaderOutput> output);
    const std::vector<std::shared_ptr<AssetReaderOutput>>& outputs() const { return m_outputs; }

    // Starts every output's stage. False (status Failed, error set) when the
    // range is invalid or starts before 0, or there are no outputs.
    bool startReading();
    // Stops the stages; outputs then report a cancel. Waits for the stages.
    void cancelReading();

    AssetReaderStatus status() const;
    std::optional<Error> error() const;

private:
    explicit AssetReader(std::shared_ptr<Asset> asset);

    std::shared_ptr<Asset> m_asset;
    std::shared_ptr<ff::ReaderCore> m_core;
    // Changed only before startReading.
    std::vector<std::shared_ptr<AssetReaderOutput>> m_outputs;
};

} // namespace tov
