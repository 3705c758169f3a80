#include "platform/services/BannerAdView.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Timer.h"
#include "platform/services/AdNetworkClient.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

namespace tov {

std::shared_ptr<BannerAdView> BannerAdView::create(AdNetworkKind network, std::string unitID, Size size, double refreshInterval)
{
    auto banner = View::make<BannerAdView>(Rect({ 0, 0 }, size), network, std::move(unitID), refreshInterval);
    banner->build();
    return banner;
}

BannerAdView::BannerAdView(AdNetworkKind network, std::string unitID, double refreshInterval)
    : m_network(network)
    , m_unitID(std::move(unitID))
    , m_refreshInterval(std::max(0.0, refreshInterval))
{
}

BannerAdView::~BannerAdView()
{
    if (m_refreshTimer)
        m_refreshTimer->invalidate();
}

void BannerAdView::build()
{
    setBackgroundColor(adNetworkColor(m_network));
    auto size = bounds().size;
    // The banner is named by its network alone, the same on every screen width; the
    // size it was asked for shows only in its text.
    accessibilityLabel = "Test Ad \u00b7 " + adNetworkTitle(m_network);
    auto label = Label::create(Rect({ 0, 0 }, size));
    label->setText(accessibilityLabel + " " + std::to_string(std::lround(size.width)) + "\u00d7" + std::to_string(std::lround(size.height)));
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

void BannerAdView::loadAd()
{
    if (m_loading)
        return;
    m_loading = true;
    m_reportsZeroSize = m_reportsZeroSize
        || DeviceSettings::current()->boolean("ad_" + adNetworkSettingsName(m_network) + "_banner_zero_size", false);
    requestFill();
    if (m_refreshInterval <= 0)
        return;
    // The refresh holds the banner weakly: a dropped banner stops refreshing.
    std::weak_ptr<BannerAdView> weakThis = std::static_pointer_cast<BannerAdView>(shared_from_this());
    m_refreshTimer = Timer::scheduledTimer(m_refreshInterval, true, [weakThis](Timer& timer) {
        auto strongThis = weakThis.lock();
        if (!strongThis)
            return timer.invalidate();
        // As the networks do, a banner off screen (its screen covered) waits for the
        // next turn instead of loading.
        if (strongThis->window())
            strongThis->requestFill();
    });
}

void BannerAdView::requestFill()
{
    ++m_loads;
    std::weak_ptr<BannerAdView> weakThis = std::static_pointer_cast<BannerAdView>(shared_from_this());
    AdNetworkClient::shared(m_network)->loadBannerContent(m_unitID, [weakThis](std::optional<Error> error) {
        if (auto strongThis = weakThis.lock())
            strongThis->fillArrived(error);
    });
}

void BannerAdView::fillArrived(const std::optional<Error>& error)
{
    // Held for the call: the delegate may drop its banner.
    auto self = std::static_pointer_cast<BannerAdView>(shared_from_this());
    auto delegate = m_delegate.lock();
    if (error) {
        if (delegate)
            delegate->bannerViewDidFailToLoad(*self, *error);
        return;
    }
    if (m_reportsZeroSize)
        setFrame(Rect(frame().origin, { 0, 0 }));
    if (delegate)
        delegate->bannerViewDidLoad(*self);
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
