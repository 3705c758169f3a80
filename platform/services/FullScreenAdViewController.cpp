/*
 * Builds the ad's screen in code and passes its two taps on to the actions given at creation.
 * loadView() lays out one set of labels and buttons inside ad, which is either the whole root view
 * or a card centred in it, so both forms share the same arithmetic. The buttons reach close() and
 * click(), which only run the actions; dismissing the screen is left to whoever supplied them.
 */
#include "platform/services/FullScreenAdViewController.h"

#include "platform/foundation/SystemText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace tov {

namespace {

constexpr double kCloseWidth = 84;
constexpr double kControlHeight = 36;
// Room above the close control for the status bar of a full-screen ad.
constexpr double kFullScreenTopInset = 54;
constexpr double kMargin = 16;
constexpr double kVisitHeight = 52;

std::shared_ptr<Label> centeredLabel(const std::string& text, const Font& font, Rect frame)
{
    auto label = Label::create(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(Color::white());
    label->setTextAlignment(TextAlignment::Center);
    // The height stays fixed while the width and the space above and below adapt, so the text
    // stays near the middle when the ad is resized.
    label->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin | AutoresizingFlexibleBottomMargin;
    return label;
}

std::shared_ptr<Button> button(const std::string& title, Rect frame, Color background)
{
    auto control = Button::create(frame);
    control->setTitle(title, ControlStateNormal);
    control->setTitleColor(Color::white(), ControlStateNormal);
    control->setBackgroundColor(background);
    // Half the height gives fully rounded ends: 18 for the close control, 26 for the visit button.
    control->layer()->setCornerRadius(frame.height() / 2);
    // The identifier follows the shown title, so the close control's varies with the device
    // language and is "Skip" on a splash.
    control->accessibilityIdentifier = title;
    return control;
}

}

std::shared_ptr<FullScreenAdViewController> FullScreenAdViewController::create(AdNetworkKind network, AdFormat format, Form form,
    Action onClose, Action onClick)
{
    auto controller = std::shared_ptr<FullScreenAdViewController>(
        new FullScreenAdViewController(network, format, form, std::move(onClose), std::move(onClick)));
    // The card form needs the screen below to remain visible around the card, so it is presented
    // over that screen.
    controller->modalPresentationStyle = form == Form::Card ? ModalPresentationStyle::OverFullScreen : ModalPresentationStyle::FullScreen;
    return controller;
}

FullScreenAdViewController::FullScreenAdViewController(AdNetworkKind network, AdFormat format, Form form, Action onClose, Action onClick)
    : m_network(network)
    , m_format(format)
    , m_form(form)
    , m_onClose(std::move(onClose))
    , m_onClick(std::move(onClick))
{
}

void FullScreenAdViewController::loadView()
{
    const Rect bounds = Screen::main().bounds();
    auto root = View::create(bounds);
    root->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    setView(root);

    std::shared_ptr<View> ad = root;
    double top = kFullScreenTopInset;
    if (m_form == Form::Card) {
        // The dimming sits in the background colour; lowering the root view's opacity instead
        // would fade the card as well.
        root->setBackgroundColor(Color::black().withAlphaComponent(kDimAlpha));
        ad = View::create(Rect({ (bounds.width() - kCardSize.width) / 2, (bounds.height() - kCardSize.height) / 2 }, kCardSize));
        ad->autoresizingMask = AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin | AutoresizingFlexibleTopMargin
            | AutoresizingFlexibleBottomMargin;
        ad->layer()->setCornerRadius(12);
        ad->layer()->setMasksToBounds(true);
        root->addSubview(ad);
        top = kMargin;
    }
    ad->setBackgroundColor(adNetworkColor(m_network));
    ad->accessibilityIdentifier = "ad";
    // Measured on ad, not on the screen. In the 300 by 420 card the title starts at y 150, the
    // line below it at 198, the close control at x 200, and the visit button at (32, 336) with a
    // width of 236.
    const Size size = ad->bounds().size;

    auto title = centeredLabel("Test Ad", Font::boldSystemFont(30), Rect(0, size.height / 2 - 60, size.width, 40));
    ad->addSubview(title);
    auto kind = centeredLabel(adNetworkTitle(m_network) + " \u00b7 " + adFormatTitle(m_network, m_format), Font::systemFont(17),
        Rect(0, size.height / 2 - 12, size.width, 24));
    ad->addSubview(kind);

    // The controller holds its view, which holds the buttons and their handlers, so a strong
    // reference in a handler would keep the controller alive for ever.
    std::weak_ptr<FullScreenAdViewController> weakThis = std::static_pointer_cast<FullScreenAdViewController>(shared_from_this());
    // The same test as FullScreenAd::isSplash(), which starts the self-closing timer; here it only
    // picks the button title. Change both together.
    const bool splash = m_format == AdFormat::AppOpen && m_network != AdNetworkKind::AdMob;
    // The close control speaks the device's language, as the networks' own do.
    auto closeControl = button(splash ? "Skip" : SystemText::localized("Close"), Rect(size.width - kMargin - kCloseWidth, top, kCloseWidth, kControlHeight),
        Color::black().withAlphaComponent(0.35));
    closeControl->autoresizingMask = AutoresizingFlexibleLeftMargin | AutoresizingFlexibleBottomMargin;
    closeControl->addAction([weakThis](Control&) {
        if (auto strongThis = weakThis.lock())
            strongThis->close();
    },
        ControlEventTouchUpInside);
    ad->addSubview(closeControl);

    auto visit = button("Visit advertiser", Rect(kMargin * 2, size.height - kMargin * 2 - kVisitHeight, size.width - kMargin * 4, kVisitHeight),
        Color::white().withAlphaComponent(0.25));
    visit->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin;
    visit->addAction([weakThis](Control&) {
        if (auto strongThis = weakThis.lock())
            strongThis->click();
    },
        ControlEventTouchUpInside);
    ad->addSubview(visit);
}

void FullScreenAdViewController::close()
{
    // Runs a copy, so the callable outlives the call even if the action releases this controller
    // and m_onClose with it. An empty action is skipped.
    if (auto action = m_onClose)
        action();
}

void FullScreenAdViewController::click()
{
    if (auto action = m_onClick)
        action();
}

} // namespace tov
