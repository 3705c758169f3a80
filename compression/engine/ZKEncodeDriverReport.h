#pragma once

// What a driver that encodes items off the main thread (the compress driver, the split
// driver) tells the world about each item: the model's destination and written size,
// which are main-thread state and so are written on main before the observers hear of
// them; the start, progress, end and failure calls (through zkDeliverToObserversOnMain);
// the "Failed" tip when the photo library has no video to give; and the item's
// completion, run on a background thread after its observer calls have been queued on
// main, so the next item (which the completion starts) is announced after them.
//
// Observer calls and completions may be sent from any thread; the tip presenter is set
// and read on the main thread only.

#include "compression/engine/ZKAssetEmslModel.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/base/ZKObserverDelivery.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

template <typename Driver, typename Observer>
class ZKEncodeDriverReport {
public:
    using Completion = std::function<void(bool)>;
    using TipPresenter = std::function<void(const std::string&)>;
    using Self = std::shared_ptr<Driver>;
    struct Calls {
        void (Observer::*didStart)(const Self&);
        void (Observer::*withProgress)(const Self&, float);
        void (Observer::*didEnd)(const Self&, const std::shared_ptr<ZKAssetEmslModel>&);
        void (Observer::*didFail)(const Self&);
    };

    // logName starts the driver's log lines ("Compress", "Split").
    ZKEncodeDriverReport(std::string logName, Calls calls)
        : m_logName(std::move(logName))
        , m_calls(calls)
    {
    }

    // Main thread only: the driver's setter asserts it under its own name.
    void setTipPresenter(TipPresenter presenter) { m_tipPresenter = std::move(presenter); }

    void start(const Self& driver, const std::shared_ptr<ZKAssetEmslModel>& model, const std::string& path)
    {
        tov::DispatchQueue::main()->async([model, path] { model->destFilePath = path; });
        deliver(driver, [call = m_calls.didStart](Observer& observer, const Self& self) { (observer.*call)(self); });
    }

    void progress(const Self& driver, float progress)
    {
        deliver(driver, [call = m_calls.withProgress, progress](Observer& observer, const Self& self) { (observer.*call)(self, progress); });
    }

    void end(const Self& driver, const std::shared_ptr<ZKAssetEmslModel>& model, uint64_t writtenBytes)
    {
        tov::DispatchQueue::main()->async([model, writtenBytes] { model->afterRealFileSize = writtenBytes; });
        deliver(driver, [call = m_calls.didEnd, model](Observer& observer, const Self& self) { (observer.*call)(self, model); });
    }

    void failure(const Self& driver)
    {
        deliver(driver, [call = m_calls.didFail](Observer& observer, const Self& self) { (observer.*call)(self); });
    }

    // The report lives in the driver, which the call keeps alive until it has run.
    void failedTip(const Self& driver)
    {
        tov::DispatchQueue::main()->async([driver, this] {
            std::string text = ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Failed", "Failed");
            if (m_tipPresenter)
                m_tipPresenter(text);
            else
                tov::logLine(m_logName + ": " + text + " (the photo library gave no video)");
        });
    }

    static void runCompletion(Completion complete)
    {
        if (!complete)
            return;
        tov::DispatchQueue::global()->async([complete = std::move(complete)] { complete(true); });
    }

private:
    static void deliver(const Self& driver, std::function<void(Observer&, const Self&)> call)
    {
        zkDeliverToObserversOnMain<Driver, Observer>(driver, std::move(call));
    }

    const std::string m_logName;
    const Calls m_calls;
    // Main thread only.
    TipPresenter m_tipPresenter;
};
