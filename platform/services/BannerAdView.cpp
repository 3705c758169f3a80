#include "platform/services/BannerAdView.h"

#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

namespace tov {

namespace {

// Each network's banners get a colour of their own, so a screenshot shows which
// network served the banner.
Color networkColor(AdNetworkKind network)
{
    switch (network) {
    case AdNetworkKind::AdMob:
        return Color::fromRGBA(0.26, 0.52, 0.96);
    case AdNetworkKind::Pangle:
        return Color::fromRGBA(0.95, 0.45, 0.15);
    case AdNetworkKind::Tencent:
        return Color::fromRGBA(0.18, 0.70, 0.38);
    }
    return Color::gray();
}

std::string networkTitle(AdNetworkKind network)
{
    switch (network) {
    case AdNetworkKind::AdMob:
        return "AdMob";
    case AdNetworkKind::Pangle:
        return "Pangle";
    case AdNetworkKind::Tencent:
        return "Tencent";
    }
    return "";
}

} // namespace

std::shared_ptr<BannerAdView> BannerAdView::create(AdNetworkKind network, std::string unitID, Size size)
{
    auto banner = View::make<BannerAdView>(Rect({ 0, 0 }, size), network, std::move(unitID));
    banner->build();
    return banner;
}

BannerAdView::BannerAdView(AdNetworkKind network, std::string unitID)
    : m_network(network)
    , m_unitID(std::move(unitID))
{
}

void BannerAdView::build()
{
    setBackgroundColor(networkColor(m_network));
    auto size = bounds().size;
    auto label = Label::create(Rect({ 0, 0 }, size));
    label->setText("Test Ad \u00b7 " + networkTitle(m_network) + " " + std::to_string(std::lround(size.width)) + "\u00d7" + std::to_string(std::lround(size.height)));
    label->setTextColor(Color::fromWhite(1));
    label->setTextAlignment(TextAlignment::Center);
    label->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    addSubview(label);
    std::weak_ptr<BannerAdView> weakThis = std::static_pointer_cast<BannerAdView>(shared_from_this());
    addGestureRecognizer(TapGestureRecognizer::create([weakThis](GestureRecognizer&) {
        if (auto strongThis = weakThis.lock())
            strongThis->recordClick();
    }));
}

void BannerAdView::recordClick()
{
    ++m_clicks;
    // Held for the call: the delegate may take the banner off its screen.
    auto self = std::static_pointer_cast<BannerAdView>(shared_from_this());
    if (auto delegate = m_delegate.lock())
        delegate->bannerViewDidRecordClick(*self);
}

} // namespace tov
