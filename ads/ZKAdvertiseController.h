#pragma once

// The base of the three ad network controllers (AdMob, Pangle, Tencent): what a
// network's ads need beyond its client library's calls. The readiness flags of its
// interstitial and app-open ad, the times of the last full-screen ads, the click and
// failure counters, the time gates that keep full-screen ads apart, the click guard,
// whether the network counts as abnormal, the hand-over of its banner to the screen
// that asked last, and the house banner. Each network has one controller for the
// process and device (shareAdmobInstance and its siblings), shared by every strategy;
// tests may install scripted ones. The network operations are virtual; the subclasses give them.
// Main thread only; nothing is persisted.

#include "frame/base/ZKAdsConfiguration.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"
#include "platform/services/AdNetworkKind.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tov {
class Image;
class ImageView;
class View;
class ViewController;
}

class ZKAdvertiseController : public std::enable_shared_from_this<ZKAdvertiseController> {
public:
    // Called once per load with whether an ad is ready and, for a real failure, the
    // error; a load that is refused (offline, no SDK, too many clicks...) ends with
    // false and no error.
    using LoadCompletion = std::function<void(bool success, const std::optional<tov::Error>& error)>;
    using BannerHandler = std::function<void(std::shared_ptr<tov::View> bannerView)>;
    using StartCompletion = std::function<void(bool started)>;

    // More clicks than this on one network's ads stop every load of that network.
    static constexpr int64_t kMaximumClickCount = 3;
    // The smallest gaps the time gates allow, whatever the hub says.
    static constexpr int64_t kMinimumOpenAdInterval = 20;
    static constexpr int64_t kMinimumInterstitialInterval = 45;

    static std::shared_ptr<ZKAdvertiseController> shareAdmobInstance();
    static std::shared_ptr<ZKAdvertiseController> shareTencentInstance();
    static std::shared_ptr<ZKAdvertiseController> shareBytedanceInstance();
    // Tests: the controller the accessor answers from now on (null: a real one again,
    // made on the next call).
    static void setShareAdmobInstance(std::shared_ptr<ZKAdvertiseController> controller);
    static void setShareTencentInstance(std::shared_ptr<ZKAdvertiseController> controller);
    static void setShareBytedanceInstance(std::shared_ptr<ZKAdvertiseController> controller);
    // Forgets all three, as a new process would.
    static void resetSharedInstances();

    virtual ~ZKAdvertiseController();

    bool isBannerViewLoaded { false };
    bool canAppOpenAdShow { false };
    bool canInterstialShow { false };
    bool isConfigureSetDone { false };
    BannerHandler handler;
    LoadCompletion interstitialFetchComplete;
    LoadCompletion appOpenAdFetchComplete;
    std::shared_ptr<tov::View> showBannerView;
    std::shared_ptr<tov::View> customBannerSuperView;
    std::shared_ptr<tov::ImageView> houseBannerImageView;
    std::shared_ptr<tov::Image> customBannerImage;
    // Main-loop clock times; unset before the first ad of the kind ended.
    std::optional<double> lastPresentInterstitialTime;
    std::optional<double> lastPresentOpenAdTime;
    int64_t bannerAdClickCount { 0 };
    int64_t interstitialClickCount { 0 };
    int64_t appOpenAdClickCount { 0 };
    int64_t currOpenAdOrientation { 0 };
    int64_t fullAdsContinuousFailedCount { 0 };
    int64_t fullAndBannerAdsSuccessCount { 0 };

    // At least two full-screen failures and not one success since launch.
    bool isCurrentAdvertisingAbnormal() const;

    // Starts the network's client once (initConfigureInfo without a completion only
    // while not started).
    virtual void initConfigureInfo();
    virtual void initConfigureInfoWithCompletion(StartCompletion completion);

    // Takes the network banner and its container off screen and forgets them.
    virtual void removeBannerAdViewTemporaryly();
    // The banner hand-over: keeps complete as handler, loads, then hands over the
    // loaded banner or the house banner at once when there is one.
    virtual void fetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>& viewController, BannerHandler complete);
    // The same after dropping the loaded banner, so that a new one is built.
    virtual void reFetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>& viewController, BannerHandler complete);

    // Whether an interstitial object is held (loading, loaded or on screen).
    virtual bool interstitialLoadingState() const { return false; }
    bool isTimeIntervalValidateForBrimvaleInterstitialPresent() const;
    bool isTimeIntervalSuitableForOpenAdPresent() const;
    // Presents the ready interstitial over the screen (null: the hub's top-most one);
    // true only when it was presented.
    virtual bool showInterstitial(const std::shared_ptr<tov::ViewController>&) { return false; }

    virtual void loadBannerView(const std::shared_ptr<tov::ViewController>&) { }
    virtual void reloadLoadBannerView(const std::shared_ptr<tov::ViewController>&) { }
    // An empty completion is allowed.
    virtual void loadInterstitialComplete(LoadCompletion completion);

    bool isClickCountTooMany() const;
    // The hub's ads-enabled gate.
    bool needsShowAdView() const;
    // Wraps a network banner in a container of its size and keeps it as showBannerView.
    std::shared_ptr<tov::View> showInBannerView(const std::shared_ptr<tov::View>& bannerView);
    // The house banner's container, or null without an image.
    virtual std::shared_ptr<tov::View> houseBannerView() { return nullptr; }
    void onHouseBannerTouched();
    // Built once; later calls return the same view whatever size they ask for.
    std::shared_ptr<tov::ImageView> houseBannerImageViewForSize(tov::Size size);

    virtual void requestAppOpenAdIfNeededComplete(LoadCompletion completion);
    virtual void requestAppOpenAdComplete(LoadCompletion completion);
    virtual bool tryToPresentAppOpenAd() { return false; }
    virtual bool tryToLoadAndPresentAppOpenAd() { return false; }
    virtual bool showAppOpenAd() { return false; }

protected:
    ZKAdvertiseController() = default;
    // Bookkeeping of a load's end shared by the networks: a success adds to the
    // success count; a counted full-screen failure adds to the failure count and
    // answers whether the error notification is now due (the count became 2), which
    // the caller posts once it has finished with the failure.
    void recordLoadSuccess() { ++fullAndBannerAdsSuccessCount; }
    [[nodiscard]] bool recordFullScreenFailure();
    static void postAdvertisingModuleError();
    static void post(const char* notificationName);
    // Starts the network's client once; isConfigureSetDone follows its answer.
    void startClient(tov::AdNetworkKind network, const std::string& appID, StartCompletion completion);
    // The hub's values, through the ad layer's environment.
    static ZKAdsConfiguration& configuration();
    // Loads the house banner image by the hub's name when not loaded yet.
    void loadCustomBannerImageIfNeeded();
    static void complete(const LoadCompletion& completion, bool success, const std::optional<tov::Error>& error = std::nullopt)
    {
        if (completion)
            completion(success, error);
    }
};
