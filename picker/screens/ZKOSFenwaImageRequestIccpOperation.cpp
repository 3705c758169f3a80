/*
 * Carries one photo request from the queue's thread to the main thread and ends the operation
 * there. Starting it copies the asset and asks the photo service, whose callbacks hop to the main
 * queue before they reach the caller's blocks. The first non-degraded result closes delivery and
 * schedules the finish, which then drops the asset and blocks. A mutex guards that shared state.
 */
#include "picker/screens/ZKOSFenwaImageRequestIccpOperation.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"

#include <utility>

std::shared_ptr<ZKOSFenwaImageRequestIccpOperation> ZKOSFenwaImageRequestIccpOperation::initWithAssetCompletionProgressHandler(
    AssetPointer asset, CompletedBlock completion, ProgressBlock progressHandler)
{
    std::shared_ptr<ZKOSFenwaImageRequestIccpOperation> operation(new ZKOSFenwaImageRequestIccpOperation());
    operation->m_asset = std::move(asset);
    operation->m_completedBlock = std::move(completion);
    operation->m_progressBlock = std::move(progressHandler);
    return operation;
}

void ZKOSFenwaImageRequestIccpOperation::start()
{
    setExecuting(true);
    AssetPointer asset;
    {
        // The local copy keeps the asset alive through the request, even if reset() clears the
        // member meanwhile.
        std::lock_guard lock(m_mutex);
        asset = m_asset;
    }
    if (!asset) {
        // Nothing to ask for: report a missing image so the waiting Done can end.
        auto self = std::static_pointer_cast<ZKOSFenwaImageRequestIccpOperation>(shared_from_this());
        tov::DispatchQueue::main()->async([self] { self->deliverImage(nullptr, {}, false); });
        return;
    }
    // The operation holds itself through its request until it is done.
    auto self = std::static_pointer_cast<ZKOSFenwaImageRequestIccpOperation>(shared_from_this());
    ZKOSFenwaImageIccpManager::manager()->getPhotoWithAssetCompletionProgressHandlerNetworkAccessAllowed(
        asset,
        [self](ImagePointer photo, const tov::RequestInfo& info, bool isDegraded) {
            tov::DispatchQueue::main()->async([self, photo = std::move(photo), info, isDegraded] {
                self->deliverImage(photo, info, isDegraded);
            });
        },
        [self](double progress, const std::optional<tov::Error>& error, bool& stop, const tov::RequestInfo& info) {
            // On the main thread the block runs inside the callback, so a stop it sets reaches the
            // service directly.
            if (tov::isMainThread()) {
                self->deliverProgress(progress, error, stop, info);
                return;
            }
            // The error and info are copied because the references may not outlive the callback.
            // The stop reference can't be kept either, so the block gets a local flag that does
            // not affect the request.
            tov::DispatchQueue::main()->async([self, progress, error, info] {
                bool ignored = false;
                self->deliverProgress(progress, error, ignored, info);
            });
        },
        true);
}

void ZKOSFenwaImageRequestIccpOperation::deliverProgress(double progress, const std::optional<tov::Error>& error, bool& stop,
    const tov::RequestInfo& info)
{
    ProgressBlock block;
    {
        std::lock_guard lock(m_mutex);
        block = m_progressBlock;
    }
    if (block)
        block(progress, error, stop, info);
}

void ZKOSFenwaImageRequestIccpOperation::deliverImage(ImagePointer photo, const tov::RequestInfo& info, bool isDegraded)
{
    // Returning before the flag is touched leaves the operation open for the final image.
    if (isDegraded)
        return;
    CompletedBlock block;
    {
        std::lock_guard lock(m_mutex);
        // A second final result stops here, so the completion runs once and done() is scheduled
        // once.
        if (m_deliveredFinal)
            return;
        m_deliveredFinal = true;
        block = m_completedBlock;
    }
    // Called with the mutex released: a block that asks hasReleasedItsState() would otherwise
    // deadlock, as the mutex is not recursive.
    if (block)
        block(std::move(photo), info, false);
    auto self = std::static_pointer_cast<ZKOSFenwaImageRequestIccpOperation>(shared_from_this());
    tov::DispatchQueue::main()->after(kFinishDelay, [self] { self->done(); });
}

void ZKOSFenwaImageRequestIccpOperation::done()
{
    setFinished(true);
    setExecuting(false);
    reset();
}

void ZKOSFenwaImageRequestIccpOperation::reset()
{
    std::lock_guard lock(m_mutex);
    m_asset.reset();
    // Clearing the blocks also breaks the cycle when one of them captured this operation.
    m_completedBlock = nullptr;
    m_progressBlock = nullptr;
}

bool ZKOSFenwaImageRequestIccpOperation::hasReleasedItsState() const
{
    std::lock_guard lock(m_mutex);
    return !m_asset && !m_completedBlock && !m_progressBlock;
}
