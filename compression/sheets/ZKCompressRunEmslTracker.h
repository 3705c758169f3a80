#pragma once

// Keeps one screen's compress run in step with the compress driver's reports: the
// compress screen's videos, the batch image screen's photos and the split screen use
// it. A run counts each of its items once, by its end or failure report (with or
// without a start report before it); when all are counted the run ends, with the
// successes in finishing order. While a run is on, or after a cancel until the queue
// has run empty, Start is ignored (a second tap would queue every item again and
// rewrite the output paths of finished ones). Cancel ends the run at once; later
// reports of that run are ignored. After a failure or a cancel the caches are emptied
// once the queue has run empty, never while an item is written.
// Main thread only; the screen owns it; the driver holds it weakly as an observer.

#include "compression/engine/ZKAssetModelCompressEocuUtilObserver.h"
#include "compression/sheets/ZKCompressRunEmslTrackerDelegate.h"
#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZKCompressAssetOperationEocuQueue;

class ZKCompressRunEmslTracker : public ZKAssetModelCompressEocuUtilObserver,
                                 public std::enable_shared_from_this<ZKCompressRunEmslTracker> {
public:
    using Models = std::vector<std::shared_ptr<ZKAssetEmslModel>>;
    // The queue the run feeds: import items, cancel them all, and whether it is empty.
    // It must post ZKCompressAssetOperationEocuQueue::kImportPhotosDoneNotification on
    // the main queue each time it runs empty.
    struct Queue {
        std::function<void(const Models&)> importModels;
        std::function<void()> cancelAll;
        std::function<bool()> isEmpty;
    };
    static Queue queueOf(const std::shared_ptr<ZKCompressAssetOperationEocuQueue>& queue);

    // Over the shared queue and the shared driver, unless given others.
    static std::shared_ptr<ZKCompressRunEmslTracker> create(std::optional<Queue> queue = std::nullopt);
    ~ZKCompressRunEmslTracker() override;

    std::shared_ptr<ZKCompressRunEmslTrackerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKCompressRunEmslTrackerDelegate> delegate) { m_delegate = std::move(delegate); }
    // How the caches are emptied (the library's cleaner on a global queue by default).
    std::function<void()> clearCaches;

    // Starts a run of the models; false (and nothing queued) while a run is on or a
    // cancelled one is still draining.
    bool start(const Models& models);
    void cancel();
    bool isRunning() const { return m_state == State::Running; }
    bool canStart() const { return m_state == State::Idle; }

    // "Compressing 2/5" and "Keep the application in the foreground, 42.5%".
    static std::string labelText(int64_t started, int64_t total);
    static std::string progressDetailText(float fraction);

    void assetCompressDidStartCompress(const std::shared_ptr<ZKAssetModelCompressEocuUtil>&) override;
    void assetCompressWithProgress(const std::shared_ptr<ZKAssetModelCompressEocuUtil>&, float fraction) override;
    void assetCompressDidEndCompress(const std::shared_ptr<ZKAssetModelCompressEocuUtil>&, const std::shared_ptr<ZKAssetEmslModel>& model) override;
    void assetCompressDidEndFailed(const std::shared_ptr<ZKAssetModelCompressEocuUtil>&) override;

    // The queue ran empty.
    void queueDidRunEmpty();

private:
    enum class State {
        Idle,
        Running,
        // Cancelled or ended with work still in the queue: waiting for it to run empty.
        Draining,
    };
    explicit ZKCompressRunEmslTracker(Queue queue);
    void countItem();
    void finishRun(bool cancelled);
    void settleWhenQueueEmpty();

    Queue m_queue;
    std::weak_ptr<ZKCompressRunEmslTrackerDelegate> m_delegate;
    tov::ObserverToken m_drainToken;
    // Main thread only.
    State m_state { State::Idle };
    int64_t m_total { 0 };
    int64_t m_started { 0 };
    int64_t m_counted { 0 };
    bool m_failed { false };
    bool m_clearCachesWhenEmpty { false };
    Models m_successes;
};
