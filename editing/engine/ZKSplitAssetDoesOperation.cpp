/*
 * Wraps the export of one split segment in an operation whose end is tied to the exporter's
 * completion. start marks it executing and calls saveAssetToLocalDisk, which either finishes at
 * once or passes the model and index on and finishes from the callback.
 */
#include "editing/engine/ZKSplitAssetDoesOperation.h"

#include "editing/engine/ZKAssetModelSplitVideoEmslUtil.h"

std::shared_ptr<ZKSplitAssetDoesOperation> ZKSplitAssetDoesOperation::create(std::shared_ptr<ZKAssetEmslModel> model, int64_t index,
    std::shared_ptr<ZKAssetModelSplitVideoEmslUtil> exporter)
{
    return std::shared_ptr<ZKSplitAssetDoesOperation>(new ZKSplitAssetDoesOperation(std::move(model), index, std::move(exporter)));
}

ZKSplitAssetDoesOperation::ZKSplitAssetDoesOperation(std::shared_ptr<ZKAssetEmslModel> model, int64_t index,
    std::shared_ptr<ZKAssetModelSplitVideoEmslUtil> exporter)
    : assetModel(std::move(model))
    , currentSplitVideoIndex(index)
    , m_exporter(exporter ? std::move(exporter) : ZKAssetModelSplitVideoEmslUtil::shareInstance())
{
}

void ZKSplitAssetDoesOperation::start()
{
    // Announced before any work, because saveAssetToLocalDisk may call finish before it returns.
    setExecuting(true);
    saveAssetToLocalDisk();
}

void ZKSplitAssetDoesOperation::saveAssetToLocalDisk()
{
    if (!assetModel || !isVideo)
        return finish();
    // The operation stays alive until the exporter is done with it.
    auto self = std::static_pointer_cast<ZKSplitAssetDoesOperation>(shared_from_this());
    // The callback's result is ignored: a failed segment finishes like a good one, so the segments
    // behind it still get their turn.
    m_exporter->compressVideoResourceWithIndexComplete(assetModel, currentSplitVideoIndex, [self](bool) { self->finish(); });
}

void ZKSplitAssetDoesOperation::finish() { tov::Operation::finish(); }
