/*
 * Keeps the counts behind the rating prompt and decides when one may be let through. Callers set
 * the use count from outside; showAskUserRateViewIfNeeded then checks both counts and the hub's
 * criteria, logs the event at once and updates the counts later on the main queue. The mutex
 * guards just the shared pointer, while the counts rely on the main thread.
 */
#include "settings/shared/ZKAskForRateEorsManager.h"

#include "frame/hub/ZKSettingsConfig.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThread.h"

#include <mutex>

namespace {

std::mutex s_sharedMutex;
std::shared_ptr<ZKAskForRateEorsManager> s_shared;

}

std::shared_ptr<ZKAskForRateEorsManager> ZKAskForRateEorsManager::shareInstance()
{
    std::lock_guard lock(s_sharedMutex);
    if (!s_shared)
        s_shared = std::shared_ptr<ZKAskForRateEorsManager>(new ZKAskForRateEorsManager());
    return s_shared;
}

void ZKAskForRateEorsManager::resetShareInstance()
{
    // Declared before the lock, so it is destroyed after the mutex is released and the gate's
    // destructor never runs under the lock.
    std::shared_ptr<ZKAskForRateEorsManager> dropped;
    std::lock_guard lock(s_sharedMutex);
    dropped = std::move(s_shared);
}

bool ZKAskForRateEorsManager::shouldAskUserForRate() const
{
    TOV_ASSERT_MAIN_THREAD("ZKAskForRateEorsManager::shouldAskUserForRate");
    if (m_haveAskUserForRateCount >= kMaximumPromptsPerRun)
        return false;
    return ZKSettingsConfig::shareInstance()->shouldPromptForRatingIgnoreEvent() && m_coreFuncUseCount > 0;
}

bool ZKAskForRateEorsManager::showAskUserRateViewIfNeeded()
{
    TOV_ASSERT_MAIN_THREAD("ZKAskForRateEorsManager::showAskUserRateViewIfNeeded");
    if (!shouldAskUserForRate())
        return false;
    ZKSettingsConfig::shareInstance()->increaseRatingEvent(false);
    // The gate is held for the process, so the delayed update may keep it alive.
    auto self = shared_from_this();
    tov::DispatchQueue::main()->after(kUseCountResetDelay, [self] {
        self->m_haveAskUserForRateCount += 1;
        self->m_coreFuncUseCount = 0;
    });
    return true;
}
