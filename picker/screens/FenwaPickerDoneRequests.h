#pragma once

// The photo grid's Done at work: one display-image request per picked asset on a queue
// that runs at most three at once, each final image scaled for the picker's photo
// width, collected in selection order (FenwaPickerDoneCollector), with the
// "Synchronizing photos from iCloud" alert up while a download runs. It ends once:
// complete, or failed at the first item that came without an image; either way the
// sync alert is taken down before the grid hears, since a screen presents one alert
// at a time. A Done the user walked away from (the picker closed) is cancelled: the
// waiting requests never start and answers still on their way are dropped (a running
// download is left to end, since a stopped request would never free its slot).
// Main thread only (the requests report there); the grid owns it, its requests hold it
// weakly.

#include "platform/foundation/OperationQueue.h"
#include "platform/graphics/Image.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/photos/RequestInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tov {
class AlertController;
}

class FenwaPickerDoneCollector;

class FenwaPickerDoneRequests : public std::enable_shared_from_this<FenwaPickerDoneRequests> {
public:
    using ImagePointer = std::shared_ptr<tov::Image>;
    using AssetPointer = std::shared_ptr<const tov::PhotoAsset>;
    using Images = std::vector<ImagePointer>;
    using Assets = std::vector<AssetPointer>;

    // Requests run at once: enough to overlap a slow download with the others
    // without flooding the library with full-size decodes.
    static constexpr int kMaxConcurrentRequests = 3;

    struct Handlers {
        // Puts the sync alert up and returns it, so that it can be taken down again.
        std::function<std::shared_ptr<tov::AlertController>()> showSyncAlert;
        // Every item's image, in selection order.
        std::function<void(Images photos, Assets assets, std::vector<tov::RequestInfo> infos)> completed;
        // This item's final result came without an image.
        std::function<void(AssetPointer failedAsset)> failed;
    };

    static std::shared_ptr<FenwaPickerDoneRequests> create();

    // Starts a Done over these assets (at least one); one runs at a time. With
    // notScaleImage the images come at the size the library gives.
    void start(Assets assets, double photoWidth, bool notScaleImage, Handlers handlers);
    // Ends the running Done without a word to its handlers.
    void cancel();
    bool isRunning() const { return m_running; }

    const std::shared_ptr<tov::OperationQueue>& operationQueue() const { return m_queue; }
    // The sync alert, while it is up.
    const std::shared_ptr<tov::AlertController>& syncAlert() const { return m_syncAlert; }

private:
    FenwaPickerDoneRequests();
    void finalResult(uint64_t run, size_t slot, ImagePointer photo, const tov::RequestInfo& info);
    void progress(uint64_t run, double progress);
    // Takes the sync alert down, then runs then (at once without an alert).
    void takeDownSyncAlertThen(std::function<void()> then);

    // Main thread only.
    std::shared_ptr<tov::OperationQueue> m_queue;
    std::shared_ptr<FenwaPickerDoneCollector> m_collector;
    std::shared_ptr<tov::AlertController> m_syncAlert;
    Handlers m_handlers;
    // Answers carry the run they belong to; a cancelled or ended run's are dropped.
    uint64_t m_run { 0 };
    bool m_running { false };
};
