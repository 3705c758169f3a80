/*
 * Delegates ad operations to the member whose network has the turn for that kind. Each kind has
 * its own turn number, which a lookup maps to a member and the subclass's order steps forward
 * after use, after time or after failure. initConfigureInfo has to run before load errors can move
 * a turn, since it installs the hand-over blocks on the members. AdMob must be among the members,
 * because the lookups fall back to it and their callers use the result unchecked.
 */
#include "ads/ZKAdsStrategyInTurnController.h"

#include "ads/ZKAdsEnvironment.h"
#include "platform/foundation/MainThread.h"

#include <cmath>

ZKAdsStrategyInTurnController::ZKAdsStrategyInTurnController(std::vector<Member> members, int64_t firstInterstitial, int64_t firstAppOpen)
    : nextAppOpenAdType(firstAppOpen)
    , nextInterstitialAdType(firstInterstitial)
    , m_members(std::move(members))
{
}

std::shared_ptr<ZKAdsStrategyController> ZKAdsStrategyInTurnController::member(int64_t network) const
{
    for (const auto& [number, strategy] : m_members) {
        if (number == network)
            return strategy;
    }
    return nullptr;
}

// The reset is written back through the reference, so the next step also starts from AdMob: with
// AdMob and Pangle as members, a stored 2 becomes 1 and then moves to 3.
std::shared_ptr<ZKAdsStrategyController> ZKAdsStrategyInTurnController::memberResettingToAdmob(int64_t& type) const
{
    if (auto found = member(type))
        return found;
    type = kAdmobNetwork;
    return member(kAdmobNetwork);
}

std::shared_ptr<ZKAdsStrategyController> ZKAdsStrategyInTurnController::getCurrentBannerAdsStrategyController()
{
    // Drawn at the first request rather than at construction, because drawing a network records it
    // as handed out for the whole process.
    if (nextBannerAdType == 0)
        nextBannerAdType = firstBannerType();
    return getLastBannerAdsStrategyController();
}

std::shared_ptr<ZKAdsStrategyController> ZKAdsStrategyInTurnController::getLastBannerAdsStrategyController() const
{
    if (nextBannerAdType == 0)
        return nullptr;
    // Unlike the full-screen kinds, an unknown banner network is served by AdMob
    // without being reset.
    if (auto found = member(nextBannerAdType))
        return found;
    return member(kAdmobNetwork);
}

std::shared_ptr<ZKAdsStrategyController> ZKAdsStrategyInTurnController::currentInterstitialAdsStrategyController()
{
    return memberResettingToAdmob(nextInterstitialAdType);
}

std::shared_ptr<ZKAdsStrategyController> ZKAdsStrategyInTurnController::currentAppOpenAdsStrategyController()
{
    // Done at every lookup, so a step away from AdMob after an attempt is undone before it is
    // used.
    if (appOpenOnlyFromAdmob())
        nextAppOpenAdType = kAdmobNetwork;
    return memberResettingToAdmob(nextAppOpenAdType);
}

void ZKAdsStrategyInTurnController::initConfigureInfo()
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsStrategyInTurnController::initConfigureInfo");
    for (const auto& [number, strategy] : m_members)
        strategy->initConfigureInfo();
    // This strategy owns the members and the members keep the blocks, so a strong reference would
    // form a cycle that is never freed. The weak pointer is still empty during construction, so
    // the blocks cannot be made there.
    std::weak_ptr<ZKAdsStrategyController> weakThis = weak_from_this();
    auto interstitialHandOver = [weakThis] {
        if (auto strongThis = std::static_pointer_cast<ZKAdsStrategyInTurnController>(weakThis.lock())) {
            strongThis->swithToNextInterstitialAdType();
            strongThis->preloadInterstitialIfNeeded();
        }
    };
    auto appOpenHandOver = [weakThis] {
        if (auto strongThis = std::static_pointer_cast<ZKAdsStrategyInTurnController>(weakThis.lock())) {
            strongThis->swithToNextAppOpenAdType();
            strongThis->preloadAppOpenAdIfNeeded();
        }
    };
    for (const auto& [number, strategy] : m_members) {
        strategy->switchToNextInterstitialAdTypeAndPreload = interstitialHandOver;
        strategy->switchToNextAppOpenAdTypeAndPreload = appOpenHandOver;
    }
}

void ZKAdsStrategyInTurnController::preloadFullscreenAds()
{
    preloadInterstitialIfNeeded();
    preloadAppOpenAdIfNeeded();
}

void ZKAdsStrategyInTurnController::reLoadFullscreenAds()
{
    // Reaches the interstitial member only; the app-open turn and its member are not touched.
    currentInterstitialAdsStrategyController()->reLoadFullscreenAds();
}

void ZKAdsStrategyInTurnController::preloadInterstitialIfNeeded()
{
    currentInterstitialAdsStrategyController()->preloadInterstitialIfNeeded();
}

void ZKAdsStrategyInTurnController::preloadAppOpenAdIfNeeded()
{
    currentAppOpenAdsStrategyController()->preloadAppOpenAdIfNeeded();
}

void ZKAdsStrategyInTurnController::requestAppOpenAdIfNeeded()
{
    currentAppOpenAdsStrategyController()->requestAppOpenAdIfNeeded();
}

bool ZKAdsStrategyInTurnController::shouldSwitchBannerViewAdType() const
{
    // Before any delivery there is nothing to switch from. After one at 100, a fetch at 159 keeps
    // the network and one at 160 switches; the absolute value makes a clock set back by 60 or more
    // switch too.
    return lastFetchBannerViewTime && std::fabs(ZKAdsEnvironment::now() - *lastFetchBannerViewTime) >= kBannerSwitchInterval;
}

void ZKAdsStrategyInTurnController::fetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>& viewController,
    BannerCompletion complete)
{
    fetchBanner(viewController, std::move(complete), false);
}

void ZKAdsStrategyInTurnController::reFetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>& viewController,
    BannerCompletion complete)
{
    fetchBanner(viewController, std::move(complete), true);
}

void ZKAdsStrategyInTurnController::fetchBanner(const std::shared_ptr<tov::ViewController>& viewController, BannerCompletion complete, bool again)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsStrategyInTurnController::fetchBanner");
    // The old view is removed while the turn still names its network. The delivery time is left as
    // it was: after a delivery at 100 and a switch at 160 that brings no banner, a fetch at 165
    // switches again.
    if (shouldSwitchBannerViewAdType()) {
        if (auto last = getLastBannerAdsStrategyController())
            last->removeBannerAdViewTemporaryly();
        swithToNextBannerViewAdType();
    }
    std::weak_ptr<ZKAdsStrategyController> weakThis = weak_from_this();
    // A null view is passed on without updating the time, and the caller's completion runs even
    // when this strategy is gone.
    auto wrapped = [weakThis, complete = std::move(complete)](std::shared_ptr<tov::View> view) {
        auto strongThis = std::static_pointer_cast<ZKAdsStrategyInTurnController>(weakThis.lock());
        if (strongThis && view)
            strongThis->lastFetchBannerViewTime = ZKAdsEnvironment::now();
        if (complete)
            complete(std::move(view));
    };
    auto banner = getCurrentBannerAdsStrategyController();
    if (again)
        banner->reFetchBannerViewInViewController(viewController, std::move(wrapped));
    else
        banner->fetchBannerViewInViewController(viewController, std::move(wrapped));
}

void ZKAdsStrategyInTurnController::removeBannerAdViewTemporaryly()
{
    if (auto banner = getLastBannerAdsStrategyController())
        banner->removeBannerAdViewTemporaryly();
}

bool ZKAdsStrategyInTurnController::showBrimvaleInterstitialAdInViewController(const std::shared_ptr<tov::ViewController>& viewController)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsStrategyInTurnController::showBrimvaleInterstitialAdInViewController");
    const bool shown = currentInterstitialAdsStrategyController()->showBrimvaleInterstitialAdInViewController(viewController);
    // The turn moves even if nothing was shown, so a network without an ad does not keep it.
    swithToNextInterstitialAdType();
    // The new network may hold nothing yet; without a load here no interstitial would
    // come until the next orientation change.
    preloadInterstitialIfNeeded();
    return shown;
}

bool ZKAdsStrategyInTurnController::isTimeIntervalValidateForBrimvaleInterstitialPresent()
{
    // One member's NO closes the gate whichever network has the turn, so rotating does not bypass
    // another member's interval.
    for (const auto& [number, strategy] : m_members) {
        if (!strategy->isTimeIntervalValidateForBrimvaleInterstitialPresent())
            return false;
    }
    return true;
}

bool ZKAdsStrategyInTurnController::isTimeIntervalSuitableForOpenAdPresent()
{
    for (const auto& [number, strategy] : m_members) {
        if (!strategy->isTimeIntervalSuitableForOpenAdPresent())
            return false;
    }
    return true;
}

// An interstitial held by a member without the turn does not count, and the inherited interstitial
// rule then answers NO.
bool ZKAdsStrategyInTurnController::interstitialLoadingState()
{
    return currentInterstitialAdsStrategyController()->interstitialLoadingState();
}

bool ZKAdsStrategyInTurnController::tryToPresentAppOpenAd()
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsStrategyInTurnController::tryToPresentAppOpenAd");
    // A refusal here leaves the turn alone; past this check the turn moves whatever the member
    // answers.
    if (isTopMostZKAdViewController() || !isTimeIntervalSuitableForOpenAdPresent())
        return false;
    const bool presented = currentAppOpenAdsStrategyController()->tryToPresentAppOpenAd();
    swithToNextAppOpenAdType();
    return presented;
}

// A member's pending timer keeps that member alive by itself, so clearing only this strategy's own
// timers would leave members loading after it is dropped.
void ZKAdsStrategyInTurnController::invalidateRetryTimers()
{
    ZKAdsStrategyController::invalidateRetryTimers();
    for (const auto& [number, strategy] : m_members)
        strategy->invalidateRetryTimers();
}
