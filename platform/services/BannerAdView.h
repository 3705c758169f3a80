#pragma once

// A banner of a simulated ad network: a coloured view of the requested size that says
// which network and ad unit it stands for ("Test Ad · AdMob 320×50"). A tap on it is an
// ad click, reported to the delegate (held weakly; the delegate may remove the banner
// from inside the call). Main thread only; the screen that shows it holds it.

#include "platform/services/AdNetworkKind.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace tov {

class BannerAdView;

class BannerAdDelegate {
public:
    virtual ~BannerAdDelegate() = default;
    virtual void bannerViewDidRecordClick(BannerAdView&) { }
};

class BannerAdView : public View {
public:
    static std::shared_ptr<BannerAdView> create(AdNetworkKind network, std::string unitID, Size size);

    AdNetworkKind network() const { return m_network; }
    const std::string& unitID() const { return m_unitID; }
    void setDelegate(std::weak_ptr<BannerAdDelegate> delegate) { m_delegate = std::move(delegate); }

    // What a tap does; also for tests and hosts without touches.
    void recordClick();
    uint64_t clickCount() const { return m_clicks; }

private:
    friend class View;
    BannerAdView(AdNetworkKind network, std::string unitID);
    void build();

    const AdNetworkKind m_network;
    const std::string m_unitID;
    std::weak_ptr<BannerAdDelegate> m_delegate;
    uint64_t m_clicks { 0 };
};

} // namespace tov
