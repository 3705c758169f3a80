#pragma once

// One segment of a split as an asynchronous operation of the split queue: it hands
// its model to the split exporter and stays executing until the exporter's
// completion, so the queue starts the next segment only after this one has ended.
// Started by the queue on a worker thread; finished from the exporter's background
// thread. Owned by the queue until it finishes.

#include "platform/foundation/Operation.h"

#include <cstdint>
#include <memory>

class ZKAssetEmslModel;
class ZKAssetModelSplitVideoEmslUtil;

class ZKSplitAssetDoesOperation final : public tov::Operation {
public:
    // exporter: the split exporter to use; the shared one when null.
    static std::shared_ptr<ZKSplitAssetDoesOperation> create(std::shared_ptr<ZKAssetEmslModel> model, int64_t index,
        std::shared_ptr<ZKAssetModelSplitVideoEmslUtil> exporter = nullptr);

    std::shared_ptr<ZKAssetEmslModel> assetModel;
    // The segment's position in its list, from 0.
    int64_t currentSplitVideoIndex { 0 };
    // Only video segments do work.
    bool isVideo { false };

    bool isAsynchronous() const override { return true; }
    bool isConcurrent() const { return true; }
    bool isReady() const { return true; }

    // Cancellation is not looked at: a queued segment always runs.
    void start() override;
    // Without a model, or for anything but a video, finishes at once.
    void saveAssetToLocalDisk();
    // executing = NO, finished = YES, both announced.
    void finish();

private:
    ZKSplitAssetDoesOperation(std::shared_ptr<ZKAssetEmslModel> model, int64_t index, std::shared_ptr<ZKAssetModelSplitVideoEmslUtil> exporter);

    const std::shared_ptr<ZKAssetModelSplitVideoEmslUtil> m_exporter;
};
