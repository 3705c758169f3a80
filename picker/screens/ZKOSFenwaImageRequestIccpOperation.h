#pragma once

// One display-image request of the photo-library service as an asynchronous
// operation, so the grid's Done can run its requests at most three at a time on an
// operation queue. The queue starts it on one of its threads; progress and the final
// image are handed on the main queue (degraded images are dropped), and the
// operation finishes a tenth of a second after the final image, releasing its asset
// and blocks. A final result without an image is passed on as such and ends the
// operation as usual, so the queue slot is always freed. The queue holds the
// operation until it finishes; it does not look at cancellation.

#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/Operation.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/photos/RequestInfo.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class ZKOSFenwaImageRequestIccpOperation : public tov::Operation {
public:
    using AssetPointer = std::shared_ptr<const tov::PhotoAsset>;
    using ImagePointer = std::shared_ptr<tov::Image>;
    using CompletedBlock = std::function<void(ImagePointer photo, const tov::RequestInfo& info, bool isDegraded)>;
    using ProgressBlock = std::function<void(double progress, const std::optional<tov::Error>& error, bool& stop,
        const tov::RequestInfo& info)>;

    // How long after the final image the operation finishes.
    static constexpr double kFinishDelay = 0.1;

    static std::shared_ptr<ZKOSFenwaImageRequestIccpOperation> initWithAssetCompletionProgressHandler(AssetPointer asset,
        CompletedBlock completion, ProgressBlock progressHandler);

    bool isAsynchronous() const override { return true; }
    void start() override;

    // True once the asset and the blocks are let go.
    bool hasReleasedItsState() const;

private:
    ZKOSFenwaImageRequestIccpOperation() = default;
    void done();
    void reset();
    void deliverProgress(double progress, const std::optional<tov::Error>& error, bool& stop, const tov::RequestInfo& info);
    void deliverImage(ImagePointer photo, const tov::RequestInfo& info, bool isDegraded);

    // Set before the queue starts the operation; the blocks are read and let go on the
    // main thread; reset() may run while the queue thread still reads the asset.
    mutable std::mutex m_mutex;
    AssetPointer m_asset;
    CompletedBlock m_completedBlock;
    ProgressBlock m_progressBlock;
    bool m_deliveredFinal { false };
};
