#pragma once

// Stand-in for one ad network's client library (AdMob, Pangle or Tencent): start it,
// then load banners and full-screen ads, which arrive on the main loop after a
// latency, fail as a real network fails, or never arrive. Nothing is fetched: the ads
// are local test ads (BannerAdView, FullScreenAd, SplashAd). Behaviour per network
// from the device settings, <net> being admob, pangle or tencent and <format> banner,
// interstitial, app_open or rewarded_video:
//   ad_<net>_start           ok | fail | never (default ok); ad_<net>_start_fails too
//   ad_<net>_outcome         fill | fail | never for every load (default fill)
//   ad_<net>_<format>_outcome  the same for one format, winning over the former;
//                            ad_<net>_load_fails and ad_<net>_<format>_load_fails
//                            (true: fail) are read where no outcome is set
//   ad_<net>_latency         seconds until a start or load answers (default 1.0)
//   ad_<net>_expiry_seconds  how long a loaded full-screen ad stays valid (default 4 h)
//   ad_<net>_banner_zero_size  self-loading banners report a zero size when rendered
// Loads also fail before start, with an empty ad unit, offline
// (Reachability::deviceStatus), and while the consent service says consent is
// required and not yet obtained (where the app never asks, the status stays unknown
// and nothing is refused). Main thread only; one client per network and device.
// Completions run on the main loop, at most once, never inside the call.

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/Geometry.h"
#include "platform/services/AdNetworkKind.h"
#include "platform/services/BannerAdView.h"
#include "platform/services/FullScreenAd.h"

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
    // The anchored adaptive banner is this tall below kWideBannerWidth points of
    // width, and kWideBannerHeight from there on.
    static constexpr double kAnchoredBannerHeight = 50;
    static constexpr double kWideBannerWidth = 728;
    static constexpr double kWideBannerHeight = 90;

    static std::shared_ptr<AdNetworkClient> shared(AdNetworkKind network);

    AdNetworkKind network() const { return m_network; }

    // The registration some networks ask for before the start: false for an empty
    // application identifier.
    static bool registerAppID(const std::string& appID) { return !appID.empty(); }
    // Starts the client once; later calls answer with the first start's result (a
    // failed start may be tried again). A null completion is allowed.
    void start(const std::string& appID, StartCompletion completion);
    bool isStarted() const { return m_started; }

    void loadFullScreenAd(AdFormat format, const std::string& unitID, FullScreenCompletion completion);
    void loadBanner(const std::string& unitID, Size size, BannerCompletion completion);
    // One banner fill for a banner view that loads itself (BannerAdView::loadAd): no
    // error once the latency has passed, or the error the load ends with.
    void loadBannerContent(const std::string& unitID, std::function<void(std::optional<Error>)> completion);

    // The anchored adaptive banner size for a width (portrait and landscape alike).
    static Size anchoredAdaptiveBannerSize(double width);

    // Counts since launch, for tests and diagnostics.
    uint64_t loadCount() const { return m_loads; }

private:
    enum class Outcome {
        Fill,
        Fail,
        Never,
    };

    explicit AdNetworkClient(AdNetworkKind network);
    std::string key(const std::string& suffix) const;
    double latency() const;
    Outcome outcome(AdFormat format) const;
    // The error a load of format would end with now, if any.
    std::optional<Error> loadError(AdFormat format, const std::string& unitID) const;
    // Runs answer after the latency unless the load never answers.
    void answerLater(AdFormat format, std::function<void()> answer);

    const AdNetworkKind m_network;

    // Main thread only.
    bool m_started { false };
    bool m_starting { false };
    std::vector<StartCompletion> m_startWaiting;
    uint64_t m_loads { 0 };
};

} // namespace tov
