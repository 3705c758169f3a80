#pragma once

// The screen a simulated ad network shows a full-screen ad on: the network's colour,
// "Test Ad", the network and the kind of ad, a close control ("Close", "Skip" on a
// splash) and a click area ("Visit advertiser": it reports a click and opens nothing).
// In the card form (a pop-up interstitial) the ad is a card over the dimmed screen
// below it. It answers the toolkit's ad-screen kind test. Main thread only; the
// FullScreenAd that presented it holds it while it is shown.

#include "platform/services/AdNetworkKind.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

namespace tov {

class FullScreenAdViewController : public ViewController {
public:
    enum class Form {
        FullScreen,
        Card,
    };
    using Action = std::function<void()>;

    // The card's size, and the dimming of the screen around it.
    static constexpr Size kCardSize { 300, 420 };
    static constexpr double kDimAlpha = 0.5;

    static std::shared_ptr<FullScreenAdViewController> create(AdNetworkKind network, AdFormat format, Form form, Action onClose,
        Action onClick);

    std::string className() const override { return "FullScreenAdViewController"; }
    bool isFullScreenAdController() const override { return true; }
    void loadView() override;

    Form form() const { return m_form; }
    // What a tap on the close control or the click area does; also for tests.
    void close();
    void click();

private:
    FullScreenAdViewController(AdNetworkKind network, AdFormat format, Form form, Action onClose, Action onClick);

    const AdNetworkKind m_network;
    const AdFormat m_format;
    const Form m_form;
    Action m_onClose;
    Action m_onClick;
};

} // namespace tov
