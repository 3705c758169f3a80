#pragma once

// A splash ad of a simulated network (Pangle's and Tencent's app-open ads), held from
// its request on: it loads through its network's client and reports the load, then
// shows as a FullScreenAd splash (closing itself after its display time or on
// "Skip"). Two of the networks' habits are kept: with a tolerate timeout, a splash
// shown before its load finished appears when the load answers within that time and
// otherwise closes without showing; with a fetch delay, a load that has not answered
// within it fails (and its late answer is ignored). The delegate is held weakly and
// may drop the splash from inside a call. Main thread only.

#include "platform/foundation/Error.h"
#include "platform/services/AdNetworkKind.h"
#include "platform/services/FullScreenAdDelegate.h"

#include <memory>
#include <string>

namespace tov {

class FullScreenAd;
class SplashAd;
class ViewController;

class SplashAdDelegate {
public:
    virtual ~SplashAdDelegate() = default;
    virtual void splashAdDidLoad(SplashAd&) { }
    virtual void splashAdDidFailToLoad(SplashAd&, const Error&) { }
    virtual void splashAdDidFailToPresent(SplashAd&, const Error&) { }
    virtual void splashAdDidClick(SplashAd&) { }
    virtual void splashAdWillClose(SplashAd&) { }
    // Also when a splash shown before its load closes without having appeared.
    virtual void splashAdDidClose(SplashAd&) { }
};

class SplashAd : public std::enable_shared_from_this<SplashAd>, public FullScreenAdDelegate {
public:
    static std::shared_ptr<SplashAd> create(AdNetworkKind network, std::string unitID);

    AdNetworkKind network() const { return m_network; }
    const std::string& unitID() const { return m_unitID; }
    void setDelegate(std::weak_ptr<SplashAdDelegate> delegate) { m_delegate = std::move(delegate); }
    // Seconds; 0 (the default) turns the habit off.
    void setTolerateTimeout(double seconds) { m_tolerateTimeout = seconds; }
    void setFetchDelay(double seconds) { m_fetchDelay = seconds; }

    // Starts the load (once).
    void loadAd();
    bool isLoaded() const { return m_ad != nullptr; }
    // Loaded, not shown and not expired.
    bool isAdValid() const;
    // Shows the splash over from, now or (with a tolerate timeout) once it has loaded.
    void showIn(std::shared_ptr<ViewController> from);
    bool isOnScreen() const;

    void adDidRecordClick(FullScreenAd&) override;
    void adDidFailToPresent(FullScreenAd&, const Error& error) override;
    void adWillDismiss(FullScreenAd&) override;
    void adDidDismiss(FullScreenAd&) override;

private:
    SplashAd(AdNetworkKind network, std::string unitID);
    void loaded(std::shared_ptr<FullScreenAd> ad);
    void failed(const Error& error);
    void present();
    template <typename Call>
    void tell(Call call);

    const AdNetworkKind m_network;
    const std::string m_unitID;

    // Main thread only.
    std::weak_ptr<SplashAdDelegate> m_delegate;
    double m_tolerateTimeout { 0 };
    double m_fetchDelay { 0 };
    bool m_loading { false };
    bool m_answered { false };
    std::shared_ptr<FullScreenAd> m_ad;
    std::weak_ptr<ViewController> m_showFrom;
    bool m_waitingToShow { false };
};

} // namespace tov
