/*
 * Shows a store product screen whose load is a timed wait followed by checks of the identifier and
 * the network. The load's state lives in m_loaded and m_loadError, and showState() turns it into
 * the label's text; loading means neither is set. Loading and view creation can come in either
 * order, because showState() does nothing until the label exists and loadView() calls it at the
 * end. A serial number ties each delayed answer to the load that started it.
 */
#include "platform/services/StoreProductViewController.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/SystemText.h"
#include "platform/services/Reachability.h"
#include "platform/services/StoreProductPage.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColor.h"

namespace tov {

namespace {

constexpr double kMargin = 20;
constexpr double kCloseButtonWidth = 80;
constexpr double kRowHeight = 44;

}

std::shared_ptr<StoreProductViewController> StoreProductViewController::create()
{
    return std::shared_ptr<StoreProductViewController>(new StoreProductViewController());
}

void StoreProductViewController::loadView()
{
    auto root = View::create(Screen::main().bounds());
    root->setBackgroundColor(SystemColor::systemBackground());
    root->accessibilityIdentifier = "store.product";

    m_closeButton = Button::buttonWithType(ButtonType::System);
    m_closeButton->setTitle(SystemText::localized("Close"), ControlStateNormal);
    m_closeButton->accessibilityIdentifier = "store.close";
    // Held weakly: the screen owns the button and the button owns this action, so a strong pointer
    // would keep the screen alive in a cycle.
    std::weak_ptr<ViewController> weak = weak_from_this();
    m_closeButton->addAction(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<StoreProductViewController>(weak.lock()))
                self->closeButtonClick();
        },
        ControlEventTouchUpInside);
    root->addSubview(m_closeButton);

    m_titleLabel = Label::create();
    m_titleLabel->setText(SystemText::localized("App Store"));
    m_titleLabel->setFont(Font::boldSystemFont(20));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    root->addSubview(m_titleLabel);

    m_identifierLabel = Label::create();
    m_identifierLabel->setTextAlignment(TextAlignment::Center);
    m_identifierLabel->setNumberOfLines(0);
    m_identifierLabel->setTextColor(SystemColor::secondaryLabel());
    m_identifierLabel->accessibilityIdentifier = "store.identifier";
    root->addSubview(m_identifierLabel);
    setView(root);
    // Brings the label up to date with a load that was started, or even answered, before the view
    // existed.
    showState();
}

void StoreProductViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    const auto& root = viewIfLoaded();
    const Rect b = root->bounds();
    const double top = root->safeAreaInsets().top;
    // With a width of 390 and a top inset of 47, the button spans x 300 to 380, the title y 111 to
    // 155, and the identifier y 155 to 243.
    m_closeButton->setFrame({ b.width() - kCloseButtonWidth - kMargin / 2, top, kCloseButtonWidth, kRowHeight });
    m_titleLabel->setFrame({ kMargin, top + kRowHeight + kMargin, b.width() - 2 * kMargin, kRowHeight });
    m_identifierLabel->setFrame({ kMargin, top + 2 * kRowHeight + kMargin, b.width() - 2 * kMargin, 2 * kRowHeight });
}

void StoreProductViewController::loadProductWithParameters(const std::string& identifier, LoadCompletion completion)
{
    m_identifier = identifier;
    m_loaded = false;
    m_loadError.reset();
    // Each load takes a new number, so an earlier load still waiting no longer matches when its
    // delay ends. Its completion is then dropped, not called with an error, so callers must not
    // count on one answer per load.
    const uint64_t serial = ++m_loadSerial;
    // Both results were just cleared, so this puts the loading text back over an earlier result.
    showState();
    std::weak_ptr<ViewController> weak = weak_from_this();
    DispatchQueue::main()->after(StoreProductPage::latency(), [weak, serial, completion = std::move(completion)] {
        auto self = std::static_pointer_cast<StoreProductViewController>(weak.lock());
        // A newer load (or a screen that has gone) makes this answer moot.
        if (!self || self->m_loadSerial != serial)
            return;
        // The identifier is tested first, so a malformed one is reported as such even offline.
        // Both tests wait for the delay, which keeps failures as asynchronous as successes.
        if (!StoreProductPage::isValidIdentifier(self->m_identifier))
            self->m_loadError = Error::make(kStoreErrorDomain, static_cast<int64_t>(StoreErrorCode::InvalidIdentifier),
                "\"" + self->m_identifier + "\" is not a store identifier.");
        else if (Reachability::deviceStatus() == NetworkReachability::NotReachable)
            self->m_loadError = Error::make(kStoreErrorDomain, static_cast<int64_t>(StoreErrorCode::Network),
                StoreProductPage::cannotConnectText());
        self->m_loaded = !self->m_loadError;
        // The state and label are settled before the completion runs, so it may query the screen
        // or start another load.
        self->showState();
        if (completion)
            completion(self->m_loaded, self->m_loadError);
    });
}

void StoreProductViewController::showState()
{
    if (!m_identifierLabel)
        return;
    if (m_loaded)
        m_identifierLabel->setText(SystemText::formatted("App %@", m_identifier));
    else if (m_loadError)
        m_identifierLabel->setText(m_loadError->localizedDescription());
    else
        m_identifierLabel->setText(SystemText::localized("Loading..."));
}

void StoreProductViewController::closeButtonClick()
{
    // Nothing reads self; it holds the reference that keeps this object valid until the delegate's
    // call returns. Without a delegate the tap does nothing, as the screen does not dismiss
    // itself.
    auto self = shared_from_this();
    if (auto d = delegate())
        d->productViewControllerDidFinish(*this);
}

} // namespace tov
