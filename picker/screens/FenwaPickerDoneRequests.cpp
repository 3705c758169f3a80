/*
 * Requests the final image of each picked asset and hands the outcome to one handler, unless
 * cancelled. start() gives every request its slot and the current run number. The answers come
 * back through finalResult(), where the collector decides whether to wait, fail or deliver, while
 * progress() may put the sync alert up. Both check m_run and m_running first, so answers from an
 * earlier run change nothing.
 */
#include "picker/screens/FenwaPickerDoneRequests.h"

#include "picker/screens/FenwaPhotoGridSelectionRules.h"
#include "picker/screens/FenwaPickerDoneCollector.h"
#include "picker/screens/ZKOSFenwaImageRequestIccpOperation.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/AlertController.h"

// The constructor is private, so std::make_shared cannot reach it. The object has to live in a
// shared_ptr, since start() takes weak_from_this().
std::shared_ptr<FenwaPickerDoneRequests> FenwaPickerDoneRequests::create()
{
    return std::shared_ptr<FenwaPickerDoneRequests>(new FenwaPickerDoneRequests());
}

FenwaPickerDoneRequests::FenwaPickerDoneRequests()
    : m_queue(tov::OperationQueue::create("picker.done"))
{
    m_queue->setMaxConcurrentOperationCount(kMaxConcurrentRequests);
}

void FenwaPickerDoneRequests::start(Assets assets, double photoWidth, bool notScaleImage, Handlers handlers)
{
    TOV_ASSERT_MAIN_THREAD("FenwaPickerDoneRequests::start");
    // Each request below captures the new number, so a late answer to run 4 is dropped once run 5
    // has begun.
    const uint64_t run = ++m_run;
    m_running = true;
    m_handlers = std::move(handlers);
    m_collector = std::make_shared<FenwaPickerDoneCollector>(assets);
    ZKOSFenwaImageIccpManager::manager()->setShouldFixOrientation(true);
    std::weak_ptr<FenwaPickerDoneRequests> weak = weak_from_this();
    for (size_t slot = 0; slot < assets.size(); ++slot) {
        auto operation = ZKOSFenwaImageRequestIccpOperation::initWithAssetCompletionProgressHandler(
            assets[slot],
            [weak, run, slot, notScaleImage, photoWidth](ImagePointer photo, const tov::RequestInfo& info, bool isDegraded) {
                auto self = weak.lock();
                if (isDegraded || !self)
                    return;
                // A missing image skips the scaling and goes on as null, which the collector
                // answers with Failed.
                if (photo && !notScaleImage)
                    photo = ZKOSFenwaImageIccpManager::scaleImageToSize(photo,
                        FenwaPhotoGridSelectionRules::doneImageSize(photoWidth, photo->size()));
                self->finalResult(run, slot, std::move(photo), info);
            },
            [weak, run](double value, const std::optional<tov::Error>&, bool&, const tov::RequestInfo&) {
                if (auto self = weak.lock())
                    self->progress(run, value);
            });
        m_queue->addOperation(operation);
    }
}

void FenwaPickerDoneRequests::finalResult(uint64_t run, size_t slot, ImagePointer photo, const tov::RequestInfo& info)
{
    if (run != m_run || !m_running)
        return;
    auto collector = m_collector;
    switch (collector->placeFinalResult(slot, std::move(photo), info)) {
    case FenwaPickerDoneCollector::Outcome::Waiting:
    case FenwaPickerDoneCollector::Outcome::Ignored:
        return;
    case FenwaPickerDoneCollector::Outcome::Failed: {
        // Cleared before the handler runs, so answers of the remaining requests stop at the check
        // above.
        m_running = false;
        auto failed = m_handlers.failed;
        takeDownSyncAlertThen([failed, asset = collector->assets()[slot]] {
            if (failed)
                failed(asset);
        });
        return;
    }
    case FenwaPickerDoneCollector::Outcome::Complete:
        break;
    }
    m_running = false;
    auto completed = m_handlers.completed;
    // Delivery may wait for the alert's dismissal, so the closure owns the handler and the
    // collector instead of reading members that a new start() could replace.
    auto deliver = [completed, collector] {
        if (completed)
            completed(collector->photos(), collector->assets(), collector->infos());
    };
    // The alert stays up when the download ended before the alert flag rose again.
    if (collector->alertFlag()) {
        takeDownSyncAlertThen(std::move(deliver));
        return;
    }
    deliver();
}

void FenwaPickerDoneRequests::progress(uint64_t run, double value)
{
    // A download of a cancelled Done runs on: a stopped request never completes, and
    // its operation would hold a slot of the queue for good.
    if (run != m_run || !m_running)
        return;
    if (m_collector->progressShouldShowSyncAlert(value, m_syncAlert != nullptr) && m_handlers.showSyncAlert)
        m_syncAlert = m_handlers.showSyncAlert();
}

void FenwaPickerDoneRequests::cancel()
{
    TOV_ASSERT_MAIN_THREAD("FenwaPickerDoneRequests::cancel");
    // Raising the run first makes an answer that arrives during the cancelling already stale.
    ++m_run;
    m_running = false;
    m_queue->cancelAllOperations();
    takeDownSyncAlertThen({});
}

void FenwaPickerDoneRequests::takeDownSyncAlertThen(std::function<void()> then)
{
    if (!m_syncAlert) {
        if (then)
            then();
        return;
    }
    // Moving leaves m_syncAlert null before the dismissal begins, so a Done started from then can
    // put up an alert of its own.
    auto alert = std::move(m_syncAlert);
    alert->dismissViewController(true, std::move(then));
}
