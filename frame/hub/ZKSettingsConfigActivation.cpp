// The settings hub's start-up chain and its return-from-background path.
//
// On every activation the hub makes sure, once per process, that reachability is
// watched. The first reachable status gathers privacy consent (outside the region
// "cn"), then the ad start runs once: the tracking-permission prompt when wanted, the
// strategy's initConfigureInfo, the full-screen preload 1.0 s later and the daily
// update check. Without a reachable network nothing after the reachability set-up
// starts. Every step runs on the main thread.

#include "frame/hub/ZKSettingsConfig.h"

#include "ads/ZKAdPrivacyConsentManager.h"
#include "frame/hub/ZKAdsFacade.h"
#include "frame/hub/ZKPrivacyRules.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/Reachability.h"
#include "platform/services/UpdateChecker.h"

namespace {

// The delay before the ad start when no consent form is waited for.
constexpr double kAdStartDelay = 0.3;

int64_t statusCode(tov::NetworkReachability status)
{
    switch (status) {
    case tov::NetworkReachability::ViaWiFi:
        return 1;
    case tov::NetworkReachability::ViaCellular:
        return 2;
    case tov::NetworkReachability::NotReachable:
        break;
    }
    return 0;
}

}

void ZKSettingsConfig::checkPrivacyPermissionsAndLoadAdvertiseIfReady()
{
    observeInternetReachability();
}

void ZKSettingsConfig::observeInternetReachability()
{
    if (!m_startupChain.beginOnce(ZKStartupChain::Step::ObserveReachability))
        return;
    internetReachability = tov::Reachability::reachabilityForInternetConnection();
    internetReachability->startNotifier();
    currentNetworkStatus = statusCode(internetReachability->currentReachabilityStatus());
    if (currentNetworkStatus != 0) {
        internetConnected = true;
        gatherConsentFromAndLoadAdvertisement();
    }
    ZKHubDefaults::storeCanRequestAdsByNetwork(currentNetworkStatus);
}

void ZKSettingsConfig::reachabilityChanged(const tov::Notification& notification)
{
    // Only the hub's own monitor speaks for the app's network state.
    if (!internetReachability || notification.object.get() != internetReachability.get())
        return;
    currentNetworkStatus = statusCode(internetReachability->currentReachabilityStatus());
    if (currentNetworkStatus == 0) {
        internetConnected = false;
    } else {
        internetConnected = true;
        gatherConsentFromAndLoadAdvertisement();
    }
    ZKHubDefaults::storeCanRequestAdsByNetwork(currentNetworkStatus);
    tov::NotificationCenter::defaultCenter()->postNotificationName(kNetworkStateChangedNotification);
}

bool ZKSettingsConfig::shouldShowGDPRCompressVideoConsentFrom() const
{
    return ZKPrivacyRules::shouldShowConsentForm();
}

void ZKSettingsConfig::gatherConsentFromAndLoadAdvertisement()
{
    if (!m_startupChain.beginOnce(ZKStartupChain::Step::GatherConsent))
        return;
    std::weak_ptr<ZKSettingsConfig> weak = weak_from_this();
    auto startAdsLater = [weak](bool showTrackingRequest) {
        tov::DispatchQueue::main()->after(kAdStartDelay, [weak, showTrackingRequest] {
            if (auto hub = weak.lock())
                hub->initSDKAndPreloadFullscreenAdsAndCheckUpdateVersionShowATTRequestView(showTrackingRequest);
        });
    };
    if (!shouldShowGDPRCompressVideoConsentFrom()) {
        startAdsLater(true);
        return;
    }
    auto manager = ZKAdPrivacyConsentManager::sharedInstance();
    manager->gatherConsentFromConsentCompressVideoPresentationViewControllerConsentGatheringComplete(nullptr,
        [weak](std::optional<tov::Error> error) {
            // Whatever the error, the ads start; the consent decides what they may request.
            if (error)
                tov::logLine("Privacy consent: " + error->toString());
            if (auto hub = weak.lock())
                hub->initSDKAndPreloadFullscreenAdsAndCheckUpdateVersionShowATTRequestView(
                    ZKAdPrivacyConsentManager::sharedInstance()->shouldPromptAppTrackingCompressVideoConsentForm());
        });
    // Consent stored by an earlier launch: no need to wait for the form.
    if (manager->canRequestAdsAccordingCompressVideoConsentInformation())
        startAdsLater(false);
}

void ZKSettingsConfig::initSDKAndPreloadFullscreenAdsAndCheckUpdateVersionShowATTRequestView(bool showTrackingRequest)
{
    if (!m_startupChain.beginOnce(ZKStartupChain::Step::StartAds))
        return;
    if (showTrackingRequest && shouldRequestAppTrackingAccess()) {
        std::weak_ptr<ZKSettingsConfig> weak = weak_from_this();
        requestAppTrackingAccessWithCompletion([weak](bool) {
            if (auto hub = weak.lock())
                hub->continueAdStart();
        });
        return;
    }
    continueAdStart();
}

void ZKSettingsConfig::continueAdStart()
{
    m_ads->startAds();
    checkAndPromptUpdateVersion();
}

bool ZKSettingsConfig::shouldRequestAppTrackingAccess() const
{
    return ZKPrivacyRules::shouldRequestAppTrackingAccess();
}

void ZKSettingsConfig::requestAppTrackingAccessWithCompletion(std::function<void(bool authorized)> completion)
{
    ZKPrivacyRules::requestAppTrackingAccess(std::move(completion));
}

bool ZKSettingsConfig::canRequestAdsAccordingUMPAndATTConsentInfo() const
{
    return ZKPrivacyRules::canRequestAds();
}

void ZKSettingsConfig::checkAndPromptUpdateVersion()
{
    if (!shouldPromptUpdateApp || !m_startupChain.beginOnce(ZKStartupChain::Step::CheckUpdate))
        return;
    tov::UpdateChecker::shared()->checkVersionDaily(nullptr);
}

void ZKSettingsConfig::configBrimvaleAnalyticsWhenAppDidLaunched()
{
    tov::AnalyticsClient::shared()->configure();
    initPromptUpdateVersion();
}

void ZKSettingsConfig::initPromptUpdateVersion()
{
    // Alert type 3: "Skip this version", "Next time" and "Update".
    auto checker = tov::UpdateChecker::shared();
    checker->alertType = tov::UpdateAlertType::Skip;
    checker->appID = liteVersionAppId;
}

void ZKSettingsConfig::logEventWithNameParameters(const std::string& name, const tov::Value::Dictionary& parameters)
{
    if (auto logged = tov::AnalyticsClient::shared()->logEventWithNameParameters(name, parameters); logged.isError())
        tov::logLine("Analytics event \"" + name + "\" not logged: " + logged.error().toString());
}

void ZKSettingsConfig::onAppDidEnterBackgroundNotificatioin(const tov::Notification&)
{
    hasAppEnterBackground = true;
}

void ZKSettingsConfig::onAppDidBecomeActiveNotification(const tov::Notification&)
{
    if (hasAppEnterBackground)
        logEventWithNameParameters(kLaunchFromBackgroundEvent);
    if (shouldShowAppOpenAd && hasAppEnterBackground) {
        if (!showAppOpenAdIfNeeded() && shouldBrimvaleInterstitialAdFromBackground)
            showInterstitialAdIfNeeded();
    } else if (shouldBrimvaleInterstitialAdFromBackground && hasAppEnterBackground) {
        showInterstitialAdIfNeeded();
    }
    hasAppEnterBackground = false;
}

bool ZKSettingsConfig::showAppOpenAdIfNeeded()
{
    return m_ads->showAppOpenAdIfNeeded();
}

bool ZKSettingsConfig::showInterstitialAdIfNeeded()
{
    return m_ads->showInterstitialAdIfNeeded();
}
