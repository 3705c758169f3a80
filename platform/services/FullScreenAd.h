#pragma once

// A loaded full-screen ad of a simulated network (interstitial, app-open or splash,
// rewarded video): it knows when it was loaded, expires after its network's expiry
// time, can be shown once, and reports through its delegate. Showing goes through a
// PromptPresenter as a full-screen page with "Close" and "Visit advertiser" (a click,
// which also closes it); a rewarded video earns its reward when closed after the
// device settings' ad_reward_seconds (default 15) of display, on the main loop's
// clock. Main thread only; whoever loaded it holds it.

#include "platform/foundation/ErrorOr.h"
#include "platform/services/AdNetworkKind.h"
#include "platform/services/FullScreenAdDelegate.h"
#include "platform/services/PromptPresenter.h"

#include <memory>
#include <string>

namespace tov {

class ViewController;

class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    static constexpr const char* kRewardSecondsKey = "ad_reward_seconds";

    static std::shared_ptr<FullScreenAd> create(AdNetworkKind network, AdFormat format, std::string unitID, double expirySeconds,
        std::shared_ptr<PromptPresenter> presenter);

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
    // Shows the ad over from (null: the presenter's top-most screen).
    void present(std::shared_ptr<ViewController> from);
    bool isOnScreen() const { return m_onScreen; }

private:
    FullScreenAd(AdNetworkKind network, AdFormat format, std::string unitID, double expirySeconds, std::shared_ptr<PromptPresenter> presenter);
    void announcePresentation();
    void closed(bool clicked);
    template <typename Call>
    void tell(Call call);

    const AdNetworkKind m_network;
    const AdFormat m_format;
    const std::string m_unitID;
    const double m_expirySeconds;
    const double m_loadTime;

    // Main thread only.
    std::shared_ptr<PromptPresenter> m_presenter;
    std::weak_ptr<FullScreenAdDelegate> m_delegate;
    bool m_presented { false };
    bool m_onScreen { false };
    bool m_presentationAnnounced { false };
    double m_shownAt { 0 };
};

} // namespace tov
