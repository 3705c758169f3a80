/*
 * Does the network-independent part of an ad strategy: retrying failed full-screen loads, gating
 * interstitials and finding the top-most screen. A load completion passes an error to
 * scheduleRetry, whose timer fires into retry, which loads again or hands the turn over.
 * Interstitials and app-open ads share this path, told apart by a RetryKind that refers to the
 * strategy's own timer, count and block. The strategy must be owned by a shared_ptr, because
 * completions and timers take their references from it.
 */
#include "ads/ZKAdsStrategyController.h"

#include "ads/ZKAdsEnvironment.h"
#include "frame/ui/ZKWindowRoot.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/NavigationController.h"

namespace {

// Two errors in a row: the network is given up (or handed over) instead of retried.
constexpr int64_t kErrorsBeforeHandOver = 2;

void invalidate(std::shared_ptr<tov::Timer>& timer)
{
    if (timer)
        timer->invalidate();
    timer.reset();
}

}

std::shared_ptr<ZKAdsStrategyController> ZKAdsStrategyController::create()
{
    return std::shared_ptr<ZKAdsStrategyController>(new ZKAdsStrategyController());
}

ZKAdsStrategyController::~ZKAdsStrategyController()
{
    invalidate(interstitialErrorRetryTimer);
    invalidate(appOpenAdErrorRetryTimer);
}

void ZKAdsStrategyController::fetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>&, BannerCompletion)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsStrategyController::fetchBannerViewInViewController");
}

void ZKAdsStrategyController::reFetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>&, BannerCompletion)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsStrategyController::reFetchBannerViewInViewController");
}

bool ZKAdsStrategyController::showBrimvaleInterstitialAdInViewController(const std::shared_ptr<tov::ViewController>&)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsStrategyController::showBrimvaleInterstitialAdInViewController");
    return false;
}

// Holding nothing is checked first, so the hook is not asked when there is nothing to show; a
// missing hook counts as consent. Each refusal returns before the show call, which moves the turn
// in a rotating strategy, so a refused request leaves the turn where it was.
bool ZKAdsStrategyController::showInterstitialAdAfterTimeLengthInViewController(const std::shared_ptr<tov::ViewController>& viewController)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsStrategyController::showInterstitialAdAfterTimeLengthInViewController");
    if (!interstitialLoadingState())
        return false;
    const auto& hook = ZKAdsEnvironment::current()->adsConfiguration().shouldShowInterstitialAdBlock;
    if (hook && !hook())
        return false;
    if (!isTimeIntervalValidateForBrimvaleInterstitialPresent())
        return false;
    // The network's own answer: callers reset their counters on YES, so an attempt
    // that showed nothing must not read as an ad.
    return showBrimvaleInterstitialAdInViewController(viewController);
}

ZKAdsStrategyController::LoadCompletion ZKAdsStrategyController::loadCompletion(RetryKind (ZKAdsStrategyController::*kind)())
{
    std::weak_ptr<ZKAdsStrategyController> weakThis = weak_from_this();
    // The kind stays a member pointer until the lock succeeds, because a RetryKind holds
    // references into the strategy. A failure that carries no error changes neither the count nor
    // the timer.
    return [weakThis, kind](bool success, const std::optional<tov::Error>& error) {
        auto strongThis = weakThis.lock();
        if (!strongThis)
            return;
        auto retry = ((*strongThis).*kind)();
        if (success)
            retry.count = 0;
        else if (error)
            strongThis->scheduleRetry(retry);
    };
}

ZKAdsStrategyController::LoadCompletion ZKAdsStrategyController::interstitialLoadCompletion()
{
    return loadCompletion(&ZKAdsStrategyController::interstitialRetry);
}

ZKAdsStrategyController::LoadCompletion ZKAdsStrategyController::appOpenAdLoadCompletion()
{
    return loadCompletion(&ZKAdsStrategyController::appOpenRetry);
}

// The last pointer names a virtual method, so the call through it in retry reaches the subclass's
// override.
ZKAdsStrategyController::RetryKind ZKAdsStrategyController::interstitialRetry()
{
    return { interstitialErrorRetryTimer, retryLoadInterstitialCount, switchToNextInterstitialAdTypeAndPreload,
        &ZKAdsStrategyController::retryLoadInterstitialAds, &ZKAdsStrategyController::preloadInterstitialIfNeeded };
}

ZKAdsStrategyController::RetryKind ZKAdsStrategyController::appOpenRetry()
{
    return { appOpenAdErrorRetryTimer, retryLoadAppOpenAdCount, switchToNextAppOpenAdTypeAndPreload,
        &ZKAdsStrategyController::retryLoadAppOpenAds, &ZKAdsStrategyController::requestAppOpenAdIfNeeded };
}

void ZKAdsStrategyController::scheduleRetry(RetryKind kind)
{
    invalidate(kind.timer);
    // From a count of 0, the first error starts a timer and makes the count 1, the second makes it
    // 2, and a third in a row starts none. Without a hand-over block the count stays at 2, so
    // retries stop until a success clears it.
    if (kind.count >= kErrorsBeforeHandOver)
        return;
    // The timer holds the strategy: a retry is due even if its holder lets go first,
    // unless the holder invalidates it (invalidateRetryTimers).
    auto self = shared_from_this();
    kind.timer = tov::Timer::scheduledTimer(kRetryInterval, false, [self, fire = kind.fire](tov::Timer&) { ((*self).*fire)(); });
    ++kind.count;
}

// The count was raised when the timer was set, so firing at 1 loads again here and firing at 2
// hands over. Handing over leaves the count at 1, not 0: when the turn comes back, a single new
// error makes it 2 and the timer that follows hands over without another reload.
void ZKAdsStrategyController::retry(RetryKind kind)
{
    invalidate(kind.timer);
    if (kind.count < kErrorsBeforeHandOver) {
        (this->*kind.loadAgain)();
    } else if (kind.handOver) {
        --kind.count;
        // A copy: the block may replace this strategy's blocks.
        auto handOver = kind.handOver;
        handOver();
    }
}

void ZKAdsStrategyController::initInterstitialErrorRetryTimer()
{
    scheduleRetry(interstitialRetry());
}

void ZKAdsStrategyController::retryLoadInterstitialAds()
{
    retry(interstitialRetry());
}

void ZKAdsStrategyController::invalidateInterstitialErrorRetryTimer()
{
    invalidate(interstitialErrorRetryTimer);
}

void ZKAdsStrategyController::initAppOpenAdErrorRetryTimer()
{
    scheduleRetry(appOpenRetry());
}

void ZKAdsStrategyController::retryLoadAppOpenAds()
{
    retry(appOpenRetry());
}

void ZKAdsStrategyController::invalidateAppOpenAdErrorRetryTimer()
{
    invalidate(appOpenAdErrorRetryTimer);
}

void ZKAdsStrategyController::invalidateRetryTimers()
{
    invalidate(interstitialErrorRetryTimer);
    invalidate(appOpenAdErrorRetryTimer);
}

// A presented screen is followed before a navigation stack, because it covers that stack. An empty
// navigation controller ends the walk at itself, and without a root the answer is false.
bool ZKAdsStrategyController::isTopMostZKAdViewController() const
{
    auto current = ZKWindowRoot::rootViewController();
    while (current) {
        if (auto presented = current->presentedViewController()) {
            current = presented;
            continue;
        }
        auto navigation = std::dynamic_pointer_cast<tov::NavigationController>(current);
        if (!navigation || !navigation->topViewController())
            break;
        current = navigation->topViewController();
    }
    return current && current->isFullScreenAdController();
}
