#pragma once

// A banner of a simulated ad network: a coloured view of the requested size that says
// which network and ad unit it stands for ("Test Ad · AdMob 320×50"), and whose
// accessibility label names the network only ("Test Ad · AdMob"). A tap on it is an
// ad click, reported to the delegate. Made by AdNetworkClient::loadBanner already
// filled, or empty and loading itself (loadAd): it then asks the network's client for
// a fill, reports the load or the failure, and with a refresh interval loads again at
// that interval for as long as it lives, reporting each load; a refresh that finds the
// banner off screen (outside a window) is skipped. With the device setting
// ad_<net>_banner_zero_size (or setReportsZeroSize) a loaded banner reports a zero
// size, as some networks' rendered banners do; the caller then sizes it.
// The delegate is held weakly and may remove or drop the banner from inside a call;
// an answer that arrives after the banner is gone is dropped with it. Main thread
// only; the screen that shows it holds it.

#include "platform/foundation/Error.h"
#include "platform/services/AdNetworkKind.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace tov {

class BannerAdView;
class Timer;

class BannerAdDelegate {
public:
    virtual ~BannerAdDelegate() = default;
    virtual void bannerViewDidLoad(BannerAdView&) { }
    virtual void bannerViewDidFailToLoad(BannerAdView&, const Error&) { }
    virtual void bannerViewDidRecordClick(BannerAdView&) { }
};

class BannerAdView : public View {
public:
    // refreshInterval 0: a banner that loads once.
    static std::shared_ptr<BannerAdView> create(AdNetworkKind network, std::string unitID, Size size, double refreshInterval = 0);
    ~BannerAdView() override;

    AdNetworkKind network() const { return m_network; }
    const std::string& unitID() const { return m_unitID; }
    void setDelegate(std::weak_ptr<BannerAdDelegate> delegate) { m_delegate = std::move(delegate); }
    double refreshInterval() const { return m_refreshInterval; }

    // Starts loading (once; later calls do nothing).
    void loadAd();
    uint64_t loadCount() const { return m_loads; }
    void setReportsZeroSize(bool zero) { m_reportsZeroSize = zero; }

    // What a tap does; also for tests and hosts without touches.
    void recordClick();
    uint64_t clickCount() const { return m_clicks; }

private:
    friend class View;
    BannerAdView(AdNetworkKind network, std::string unitID, double refreshInterval);
    void build();
    void requestFill();
    void fillArrived(const std::optional<Error>& error);

    const AdNetworkKind m_network;
    const std::string m_unitID;
    const double m_refreshInterval;

    // Main thread only.
    std::weak_ptr<BannerAdDelegate> m_delegate;
    std::shared_ptr<Timer> m_refreshTimer;
    bool m_loading { false };
    bool m_reportsZeroSize { false };
    uint64_t m_loads { 0 };
    uint64_t m_clicks { 0 };
};

} // namespace tov
