#pragma once

// A loaded full-screen ad of a simulated network (interstitial, app-open or splash,
// rewarded video): it knows when it was loaded, expires after its network's expiry
// time, can be shown once, and reports through its delegate. Showing presents a drawn
// screen of its own (FullScreenAdViewController: the network's colour, "Test Ad",
// the network and the kind, "Close" and "Visit advertiser") from the screen it is
// given, full screen or as a card over the dimmed screen; presenting from no screen
// or from one that already presents another is refused. A click is reported and
// opens nothing. A splash (a Pangle or Tencent app-open ad) closes itself after the
// device settings' ad_splash_seconds (default 5) or on "Skip". A rewarded video earns
// its reward when closed after ad_reward_seconds (default 15) of display, on the main
// loop's clock. Main thread only; whoever loaded it holds it.

#include "platform/foundation/ErrorOr.h"
#include "platform/services/AdNetworkKind.h"
#include "platform/services/FullScreenAdDelegate.h"
#include "platform/services/FullScreenAdViewController.h"

#include <memory>
#include <string>

namespace tov {

class ViewController;

class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    static constexpr const char* kRewardSecondsKey = "ad_reward_seconds";
    static constexpr const char* kSplashSecondsKey = "ad_splash_seconds";
    static constexpr double kDefaultSplashSeconds = 5;

    static std::shared_ptr<FullScreenAd> create(AdNetworkKind network, AdFormat format, std::string unitID, double expirySeconds);
    ~FullScreenAd();

    AdNetworkKind network() const { return m_network; }
    AdFormat format() const { return m_format; }
    const std::string& unitID() const { return m_unitID; }
    // Main-loop clock time of the load, and seconds since.
    double loadTime() const { return m_loadTime; }
    double age() const;
    bool hasBeenPresented() const { return m_presented; }
    // Not yet shown and not expired.
    bool isValid() const;
    // Why present() would fail, if it would.
    ErrorOr<void> canPresent() const;

    void setDelegate(std::weak_ptr<FullScreenAdDelegate> delegate) { m_delegate = std::move(delegate); }
    // Full screen unless set to the card form before presenting.
    void setForm(FullScreenAdViewController::Form form) { m_form = form; }
    // Shows the ad over from; a refusal comes as adDidFailToPresent.
    void present(std::shared_ptr<ViewController> from);
    bool isOnScreen() const { return m_onScreen; }
    // The screen while shown, else null.
    std::shared_ptr<FullScreenAdViewController> screen() const { return m_screen; }
    // Whether the ad closes itself (a splash).
    bool isSplash() const { return m_format == AdFormat::AppOpen && m_network != AdNetworkKind::AdMob; }

private:
    FullScreenAd(AdNetworkKind network, AdFormat format, std::string unitID, double expirySeconds);
    void announcePresentation();
    void closed();
    void clicked();
    void failLater(Error error);
    template <typename Call>
    void tell(Call call);

    const AdNetworkKind m_network;
    const AdFormat m_format;
    const std::string m_unitID;
    const double m_expirySeconds;
    const double m_loadTime;

    // Main thread only.
    std::weak_ptr<FullScreenAdDelegate> m_delegate;
    FullScreenAdViewController::Form m_form { FullScreenAdViewController::Form::FullScreen };
    std::shared_ptr<FullScreenAdViewController> m_screen;
    bool m_presented { false };
    bool m_onScreen { false };
    bool m_presentationAnnounced { false };
    double m_shownAt { 0 };
};

} // namespace tov
