#pragma once

// What the Pangle and Tencent controllers share: their client libraries hold an ad
// object from the request on and report through delegate callbacks. An interstitial
// is held while its load is in flight, ready or on screen; a new request lowers the
// ready flag (the flag describes the held object, which is not ready yet), so no
// second load starts while one is in flight. App-open ads are splash ads, held from
// the request until they fail or the next request. Every interstitial and splash
// failure counts towards the abnormal state. Answers and callbacks for an ad or a
// request the controller has since dropped or replaced are ignored. The subclasses
// name their slots and give what differs (when the times are written, the show).
// Main thread only.

#include "ads/ZKAdvertiseController.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/services/AdNetworkKind.h"
#include "platform/services/FullScreenAdDelegate.h"
#include "platform/services/SplashAd.h"

namespace tov {
class FullScreenAd;
}

class ZKSplashNetworkAdvertiseController : public ZKAdvertiseController,
                                           public tov::FullScreenAdDelegate,
                                           public tov::SplashAdDelegate {
public:
    std::shared_ptr<tov::FullScreenAd> interstitial;
    std::shared_ptr<tov::SplashAd> splashAd;

    void loadInterstitialComplete(LoadCompletion completion) override;
    bool interstitialLoadingState() const override { return m_interstitialRequest != 0; }
    void requestAppOpenAdComplete(LoadCompletion completion) override;
    void requestAppOpenAdIfNeededComplete(LoadCompletion completion) override;

    void adDidRecordClick(tov::FullScreenAd& ad) override;
    void adWillDismiss(tov::FullScreenAd& ad) override;
    void adDidDismiss(tov::FullScreenAd& ad) override;
    void splashAdDidLoad(tov::SplashAd& splash) override;
    void splashAdDidFailToLoad(tov::SplashAd& splash, const tov::Error& error) override;
    void splashAdDidClick(tov::SplashAd& splash) override;
    void splashAdWillClose(tov::SplashAd& splash) override;
    void splashAdDidClose(tov::SplashAd& splash) override;

protected:
    explicit ZKSplashNetworkAdvertiseController(tov::AdNetworkKind network);

    virtual std::string interstitialUnitID() const = 0;
    virtual std::string splashUnitID() const = 0;
    // Sets the network's timing habits on a new splash.
    virtual void configureSplash(tov::SplashAd& splash) = 0;
    // Where the network writes its full-screen times and posts its dismissals.
    virtual void interstitialWillClose() { }
    virtual void interstitialDidClose();
    virtual void splashWillClose() { }
    virtual void splashDidClose();
    // Whether the device gets app-open ads from this network at all.
    virtual bool servesAppOpenAds() const { return true; }

    // Presents the ready interstitial over target when it is ready; true when shown.
    bool presentInterstitial(const std::shared_ptr<tov::ViewController>& target);
    // The target of an interstitial: the given screen or the hub's top-most one; null
    // for an alert.
    static std::shared_ptr<tov::ViewController> interstitialTarget(const std::shared_ptr<tov::ViewController>& viewController);
    // A splash failure of any kind: dropped, counted and told.
    void splashFailed(tov::SplashAd& splash, const tov::Error& error);
    void dropSplash();
    void dropInterstitial();
    bool isLandscape() const;
    const tov::AdNetworkKind m_network;

private:
    void interstitialAnswered(uint64_t request, tov::ErrorOr<std::shared_ptr<tov::FullScreenAd>> ad);

    // Main thread only. The number of the interstitial held (0: none), request or ad.
    uint64_t m_interstitialRequest { 0 };
    uint64_t m_nextRequest { 0 };
};
