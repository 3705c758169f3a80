/*
 * Runs a splash on top of a full-screen ad and settles the race between the load, its deadline and
 * a request to show. loadAd() starts the load and the deadline; whichever answers first sets
 * m_answered, and the other is then ignored. showIn() presents a loaded ad at once, or sets
 * m_waitingToShow so that loaded(), failed() or its own timeout ends the wait. Once loaded, the
 * full-screen ad reports to this object, which passes the events on through tell().
 */
#include "platform/services/SplashAd.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/services/AdNetworkClient.h"
#include "platform/services/FullScreenAd.h"

namespace tov {

std::shared_ptr<SplashAd> SplashAd::create(AdNetworkKind network, std::string unitID)
{
    return std::shared_ptr<SplashAd>(new SplashAd(network, std::move(unitID)));
}

SplashAd::SplashAd(AdNetworkKind network, std::string unitID)
    : m_network(network)
    , m_unitID(std::move(unitID))
{
}

template <typename Call>
void SplashAd::tell(Call call)
{
    // Held for the call: the delegate may drop the splash.
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock())
        call(*delegate, *self);
}

void SplashAd::loadAd()
{
    // The flag is not cleared by an answer, so a second call does nothing, even after a failure.
    if (m_loading)
        return;
    m_loading = true;
    std::weak_ptr<SplashAd> weakThis = weak_from_this();
    AdNetworkClient::shared(m_network)->loadFullScreenAd(AdFormat::AppOpen, m_unitID, [weakThis](ErrorOr<std::shared_ptr<FullScreenAd>> ad) {
        auto strongThis = weakThis.lock();
        // An ad that comes after the deadline is dropped: with a fetch delay of 3, the load fails
        // at 3 seconds and an ad arriving at 4 is not used.
        if (!strongThis || strongThis->m_answered)
            return;
        if (ad.isError())
            strongThis->failed(ad.error());
        else
            strongThis->loaded(ad.releaseValue());
    });
    // A delay of zero or less means no deadline; the splash then waits for the network's own
    // answer.
    if (m_fetchDelay <= 0)
        return;
    DispatchQueue::main()->after(m_fetchDelay, [weakThis] {
        auto strongThis = weakThis.lock();
        if (strongThis && !strongThis->m_answered)
            strongThis->failed(Error::make(kAdErrorDomain, static_cast<int64_t>(AdErrorCode::Timeout), "The splash ad did not load in time."));
    });
}

void SplashAd::loaded(std::shared_ptr<FullScreenAd> ad)
{
    m_answered = true;
    // Set before the delegate hears of the load, so a showIn() from inside that call finds the ad
    // and goes straight to present().
    m_ad = std::move(ad);
    // The aliasing constructor makes a pointer to the delegate base that shares this object's
    // reference count, rather than starting a second owner.
    m_ad->setDelegate(std::shared_ptr<FullScreenAdDelegate>(shared_from_this(), this));
    tell([](SplashAdDelegate& delegate, SplashAd& splash) { delegate.splashAdDidLoad(splash); });
    if (m_waitingToShow) {
        m_waitingToShow = false;
        present();
    }
}

void SplashAd::failed(const Error& error)
{
    m_answered = true;
    // Cleared before the delegate is told, so the timeout set in showIn() finds nothing waiting
    // and does not report a second close.
    const bool waited = std::exchange(m_waitingToShow, false);
    tell([&](SplashAdDelegate& delegate, SplashAd& splash) { delegate.splashAdDidFailToLoad(splash, error); });
    // A splash shown before its load closes when the load fails.
    if (waited)
        tell([](SplashAdDelegate& delegate, SplashAd& splash) { delegate.splashAdDidClose(splash); });
}

bool SplashAd::isAdValid() const
{
    return m_ad && m_ad->isValid();
}

bool SplashAd::isOnScreen() const
{
    return m_ad && m_ad->isOnScreen();
}

void SplashAd::showIn(std::shared_ptr<ViewController> from)
{
    m_showFrom = from;
    if (m_ad)
        return present();
    // Waiting is pointless here: either no wait is allowed, or the load was answered without
    // leaving an ad, which means it failed. The failure is queued so the delegate does not hear it
    // inside showIn().
    if (m_tolerateTimeout <= 0 || m_answered) {
        std::weak_ptr<SplashAd> weakThis = weak_from_this();
        DispatchQueue::main()->async([weakThis] {
            if (auto strongThis = weakThis.lock())
                strongThis->tell([](SplashAdDelegate& delegate, SplashAd& splash) {
                    delegate.splashAdDidFailToPresent(splash, Error::make(kAdErrorDomain, static_cast<int64_t>(AdErrorCode::Presentation), "The splash ad has not loaded."));
                });
        });
        return;
    }
    m_waitingToShow = true;
    std::weak_ptr<SplashAd> weakThis = weak_from_this();
    // Running out ends the wait but not the load. An ad that arrives later, within the fetch
    // deadline, is still reported as loaded but is not presented until showIn() is called again.
    DispatchQueue::main()->after(m_tolerateTimeout, [weakThis] {
        auto strongThis = weakThis.lock();
        if (!strongThis || !strongThis->m_waitingToShow)
            return;
        // Not loaded in time: the splash closes without having appeared.
        strongThis->m_waitingToShow = false;
        strongThis->tell([](SplashAdDelegate& delegate, SplashAd& splash) { delegate.splashAdDidClose(splash); });
    });
}

void SplashAd::present()
{
    // The controller is held weakly, so null is passed when it has gone since showIn().
    m_ad->present(m_showFrom.lock());
}

void SplashAd::adDidRecordClick(FullScreenAd&)
{
    tell([](SplashAdDelegate& delegate, SplashAd& splash) { delegate.splashAdDidClick(splash); });
}

void SplashAd::adDidFailToPresent(FullScreenAd&, const Error& error)
{
    tell([&](SplashAdDelegate& delegate, SplashAd& splash) { delegate.splashAdDidFailToPresent(splash, error); });
}

// A wait that ends in failed() or in the showIn() timeout sends splashAdDidClose without this call
// before it, so a delegate should not rely on the pair.
void SplashAd::adWillDismiss(FullScreenAd&)
{
    tell([](SplashAdDelegate& delegate, SplashAd& splash) { delegate.splashAdWillClose(splash); });
}

void SplashAd::adDidDismiss(FullScreenAd&)
{
    tell([](SplashAdDelegate& delegate, SplashAd& splash) { delegate.splashAdDidClose(splash); });
}

} // namespace tov
