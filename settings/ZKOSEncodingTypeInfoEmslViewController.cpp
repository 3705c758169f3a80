/*
 * Builds a bottom sheet with a title, a Cancel button and an empty body, and runs its entry and
 * exit. viewDidLoad assembles the panel in its hidden starting state, the first viewDidAppear
 * sizes the title and slides the panel in, and close hands the exit to the panel. Cancel and the
 * panel's own close request both end in close.
 */
#include "settings/ZKOSEncodingTypeInfoEmslViewController.h"

#include "frame/ZKAppLocalizeEoesUtil.h"
#include "frame/ZKColorConstructors.h"
#include "frame/ZKLocalizeEoesUtil.h"
#include "platform/ui/SystemColor.h"

namespace {

// Room for the settings to come; the numbers are those of the parameter sheets.
constexpr double kBodyHeight = 220;
// Also kept free on the title's right, where there is no button, so that the title stays centred
// in the sheet.
constexpr double kButtonWidth = 60;

}

std::shared_ptr<ZKOSEncodingTypeInfoEmslViewController> ZKOSEncodingTypeInfoEmslViewController::create()
{
    return std::shared_ptr<ZKOSEncodingTypeInfoEmslViewController>(new ZKOSEncodingTypeInfoEmslViewController());
}

void ZKOSEncodingTypeInfoEmslViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    setTitle(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("More Settings", "More Settings"));
    m_sheetPanel = tov::BottomSheetView::create(view()->bounds(), {});
    // The panel and button are owned by this controller and store these handlers; a strong capture
    // would form a cycle and keep all of them alive.
    std::weak_ptr<ZKOSEncodingTypeInfoEmslViewController> weak
        = std::static_pointer_cast<ZKOSEncodingTypeInfoEmslViewController>(shared_from_this());
    m_sheetPanel->closeRequestHandler = [weak] {
        if (auto self = weak.lock())
            self->close();
    };

    auto header = tov::View::create();
    header->setBackgroundColor(tov::SystemColor::systemBackground());
    m_titleLabel = tov::Label::create({ kButtonWidth, 0, 0, 50 });
    m_titleLabel->setText(title());
    m_titleLabel->setFont(tov::Font::boldSystemFont(16));
    m_titleLabel->setTextAlignment(tov::TextAlignment::Center);
    m_titleLabel->autoresizingMask = tov::AutoresizingFlexibleWidth;
    m_cancelButton = tov::Button::buttonWithType(tov::ButtonType::Custom);
    m_cancelButton->setFrame({ 0, 0, kButtonWidth, 50 });
    m_cancelButton->setTitle(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("cancel", "Cancel"), tov::ControlStateNormal);
    m_cancelButton->titleLabel()->setFont(tov::Font::boldSystemFont(14));
    m_cancelButton->setTitleColor(ZKColorConstructors::colorWithHexRGB("#B2B2B2"), tov::ControlStateNormal);
    m_cancelButton->addAction(
        [weak](tov::Control&) {
            if (auto self = weak.lock())
                self->close();
        },
        tov::ControlEventTouchUpInside);
    header->addSubview(m_titleLabel);
    header->addSubview(m_cancelButton);
    m_sheetPanel->setHeaderView(header);

    auto body = tov::View::create();
    body->setBackgroundColor(tov::SystemColor::systemBackground());
    m_sheetPanel->setListView(body);
    m_sheetPanel->setListContentHeight(kBodyHeight);
    m_sheetPanel->bodyView()->setBackgroundColor(tov::SystemColor::systemBackground());
    // Must come before animateIn, which viewDidAppear calls later, so the panel has a position to
    // enter from.
    m_sheetPanel->hidePanelForEntry();
    view()->addSubview(m_sheetPanel);
}

void ZKOSEncodingTypeInfoEmslViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Appearing again, for instance after something covering the sheet goes away, must not replay
    // the entry.
    if (m_shown)
        return;
    m_shown = true;
    const double width = m_sheetPanel->bounds().width();
    // The width is read here rather than at load. A 390-point panel gives 390 - 2 * 60 = 270 for
    // the title; below 120 points the width is held at zero instead of going negative.
    m_titleLabel->setFrame({ kButtonWidth, 0, std::max(0.0, width - 2 * kButtonWidth), 50 });
    m_sheetPanel->animateIn();
}

void ZKOSEncodingTypeInfoEmslViewController::close()
{
    m_sheetPanel->closePresentation(*this);
}
