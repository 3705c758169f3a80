/*
 * Turns the driver's per-item reports into a run with one end, and feeds the queue through three
 * callbacks, so a run can also work over another queue. start() resets the counters and hands over
 * the models; each end or failure report goes through countItem(), whose last call reaches
 * finishRun(), as cancel() does directly. Emptying the caches is a separate step:
 * settleWhenQueueEmpty() is tried when a run finishes and again when the queue reports that it ran
 * empty.
 */
#include "compression/sheets/ZKCompressRunEmslTracker.h"

#include "compression/engine/ZKAssetModelCompressEocuUtil.h"
#include "compression/engine/ZKCompressAssetOperationEocuQueue.h"
#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKFileEoesLibrary.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThread.h"

#include <algorithm>
#include <cstdio>

ZKCompressRunEmslTracker::Queue ZKCompressRunEmslTracker::queueOf(const std::shared_ptr<ZKCompressAssetOperationEocuQueue>& queue)
{
    // Each callback holds its own shared pointer, so the operation queue lives at least as long as
    // the Queue built here.
    return {
        [queue](const Models& models) { queue->importPHCAssetModel(models); },
        [queue] { queue->manualCancelAppOperation(); },
        [queue] { return queue->operationCount() == 0; },
    };
}

std::shared_ptr<ZKCompressRunEmslTracker> ZKCompressRunEmslTracker::create(std::optional<Queue> queue)
{
    auto tracker = std::shared_ptr<ZKCompressRunEmslTracker>(
        new ZKCompressRunEmslTracker(queue ? std::move(*queue) : queueOf(ZKCompressAssetOperationEocuQueue::sharedQueue())));
    // Observing starts here and not in the constructor because the block needs a weak pointer,
    // which exists only once a shared_ptr owns the tracker.
    std::weak_ptr<ZKCompressRunEmslTracker> weak = tracker;
    tracker->m_drainToken = tov::NotificationCenter::defaultCenter()->addObserverForName(
        ZKCompressAssetOperationEocuQueue::kImportPhotosDoneNotification, nullptr, [weak](const tov::Notification&) {
            if (auto self = weak.lock())
                self->queueDidRunEmpty();
        });
    return tracker;
}

ZKCompressRunEmslTracker::ZKCompressRunEmslTracker(Queue queue)
    : m_queue(std::move(queue))
{
    clearCaches = [] {
        tov::DispatchQueue::global()->async([] { ZKFileEoesLibrary::shareInstance()->clearCacheDirectory(); });
    };
}

ZKCompressRunEmslTracker::~ZKCompressRunEmslTracker() = default;

std::string ZKCompressRunEmslTracker::labelText(int64_t started, int64_t total)
{
    return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Compressing", "Compressing") + " " + std::to_string(started) + "/"
        + std::to_string(total);
}

std::string ZKCompressRunEmslTracker::progressDetailText(float fraction)
{
    char percent[32];
    std::snprintf(percent, sizeof percent, "%0.1f%%", static_cast<double>(fraction * 100.0f));
    return ZKLocalizeEoesUtil::joinedPhrases(
        ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Keep the application in the foreground", "Keep the application in the foreground"),
        percent);
}

bool ZKCompressRunEmslTracker::start(const Models& models)
{
    TOV_ASSERT_MAIN_THREAD("ZKCompressRunEmslTracker::start");
    // An empty list is refused because a run ends on an item's report: with a total of 0 there
    // would be no item to report and nothing to leave Running.
    if (m_state != State::Idle || models.empty())
        return false;
    m_state = State::Running;
    m_total = static_cast<int64_t>(models.size());
    m_started = 0;
    m_counted = 0;
    m_failed = false;
    m_successes.clear();
    // Comes last so that a report made during the import already finds State::Running and fresh
    // counters.
    m_queue.importModels(models);
    return true;
}

void ZKCompressRunEmslTracker::cancel()
{
    TOV_ASSERT_MAIN_THREAD("ZKCompressRunEmslTracker::cancel");
    if (m_state != State::Running)
        return;
    // Set even when no item failed, because finishRun() reads it to request the emptying of the
    // caches.
    m_failed = true;
    m_queue.cancelAll();
    finishRun(true);
}

void ZKCompressRunEmslTracker::assetCompressDidStartCompress(const std::shared_ptr<ZKAssetModelCompressEocuUtil>&)
{
    if (m_state != State::Running)
        return;
    // Capped so the label cannot pass the total: a sixth start report in a run of 5 still gives
    // 5/5. Starts play no part in ending the run.
    m_started = std::min(m_started + 1, m_total);
    if (auto receiver = m_delegate.lock())
        receiver->compressRunDidStartItem(m_started, m_total);
}

void ZKCompressRunEmslTracker::assetCompressWithProgress(const std::shared_ptr<ZKAssetModelCompressEocuUtil>&, float fraction)
{
    if (m_state != State::Running)
        return;
    if (auto receiver = m_delegate.lock())
        receiver->compressRunProgress(fraction);
}

void ZKCompressRunEmslTracker::assetCompressDidEndCompress(const std::shared_ptr<ZKAssetModelCompressEocuUtil>&,
    const std::shared_ptr<ZKAssetEmslModel>& model)
{
    if (m_state != State::Running)
        return;
    m_successes.push_back(model);
    countItem();
}

void ZKCompressRunEmslTracker::assetCompressDidEndFailed(const std::shared_ptr<ZKAssetModelCompressEocuUtil>&)
{
    if (m_state != State::Running)
        return;
    m_failed = true;
    countItem();
}

void ZKCompressRunEmslTracker::countItem()
{
    // With 3 items reported as end, failure, end, the third call brings m_counted to 3 and ends
    // the run with two successes and m_failed set.
    if (++m_counted >= m_total)
        finishRun(false);
}

void ZKCompressRunEmslTracker::finishRun(bool cancelled)
{
    // A cancelled run waits for the queue to drain before Start works again: its
    // running item still reports, and must not be counted into a new run.
    m_state = cancelled ? State::Draining : State::Idle;
    // Kept apart from m_failed, which start() resets, so a cleaning still owed survives the start
    // of a new run.
    if (m_failed)
        m_clearCachesWhenEmpty = true;
    const Models successes = cancelled ? Models {} : m_successes;
    m_successes.clear();
    // Keeps the tracker alive if the delegate drops the last reference to it. State and successes
    // are already reset, so after an uncancelled run the delegate may call start() from this
    // callback.
    auto self = shared_from_this();
    if (auto receiver = m_delegate.lock())
        receiver->compressRunDidEnd(successes, cancelled);
    settleWhenQueueEmpty();
}

void ZKCompressRunEmslTracker::queueDidRunEmpty()
{
    TOV_ASSERT_MAIN_THREAD("ZKCompressRunEmslTracker::queueDidRunEmpty");
    settleWhenQueueEmpty();
}

void ZKCompressRunEmslTracker::settleWhenQueueEmpty()
{
    // If the delegate has just started another run, the state is Running again and the cleaning
    // waits for that run as well.
    if (m_state == State::Running || !m_queue.isEmpty())
        return;
    if (m_state == State::Draining)
        m_state = State::Idle;
    if (m_clearCachesWhenEmpty) {
        m_clearCachesWhenEmpty = false;
        if (clearCaches)
            clearCaches();
    }
}
