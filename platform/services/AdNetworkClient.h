#pragma once

// Stand-in for one ad network's client library (AdMob, Pangle or Tencent): start it,
// then load banners and full-screen ads, which arrive on the main loop after a
// latency or fail as a real network fails. Nothing is fetched: the ads are local test
// ads (BannerAdView, FullScreenAd). Behaviour per network from the device settings,
// <net> being admob, pangle or tencent:
//   ad_<net>_start_fails     the client does not start (default false)
//   ad_<net>_load_fails      every load fails with "no fill" (default false);
//   ad_<net>_<format>_load_fails  the same for one format (banner, interstitial,
//                            app_open, rewarded_video), winning over the former
//   ad_<net>_latency         seconds until a start or load answers (default 1.0)
//   ad_<net>_expiry_seconds  how long a loaded full-screen ad stays valid (default 4 h)
// Loads also fail before start, with an empty ad unit, and offline
// (Reachability::deviceStatus). Main thread only; one client per network and device.
// Completions run on the main loop, once, never inside the call.

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/Geometry.h"
#include "platform/services/AdNetworkKind.h"
#include "platform/services/BannerAdView.h"
#include "platform/services/FullScreenAd.h"
#include "platform/services/PromptPresenter.h"

#include <functional>
#include <memory>
#include <string>

namespace tov {

class AdNetworkClient : public std::enable_shared_from_this<AdNetworkClient> {
public:
    using StartCompletion = std::function<void(bool started)>;
    using FullScreenCompletion = std::function<void(ErrorOr<std::shared_ptr<FullScreenAd>>)>;
    using BannerCompletion = std::function<void(ErrorOr<std::shared_ptr<BannerAdView>>)>;

    // Four hours: what the networks allow between loading and showing an app-open ad.
    static constexpr double kDefaultExpirySeconds = 4 * 3600;

    static std::shared_ptr<AdNetworkClient> shared(AdNetworkKind network);

    AdNetworkKind network() const { return m_network; }

    // Starts the client once; later calls answer with the first start's result (a
    // failed start may be tried again). A null completion is allowed.
    void start(const std::string& appID, StartCompletion completion);
    bool isStarted() const { return m_started; }

    void loadFullScreenAd(AdFormat format, const std::string& unitID, FullScreenCompletion completion);
    void loadBanner(const std::string& unitID, Size size, BannerCompletion completion);

    // The presenter that full-screen ads of this network are shown with.
    void setPresenter(std::shared_ptr<PromptPresenter> presenter) { m_presenter = std::move(presenter); }

    // Counts since launch, for tests and diagnostics.
    uint64_t loadCount() const { return m_loads; }

private:
    explicit AdNetworkClient(AdNetworkKind network);
    std::string key(const std::string& suffix) const;
    double latency() const;
    // The error a load of format would end with now, if any.
    std::optional<Error> loadError(AdFormat format, const std::string& unitID) const;

    const AdNetworkKind m_network;

    // Main thread only.
    std::shared_ptr<PromptPresenter> m_presenter;
    bool m_started { false };
    bool m_starting { false };
    std::vector<StartCompletion> m_startWaiting;
    uint64_t m_loads { 0 };
};

} // namespace tov
