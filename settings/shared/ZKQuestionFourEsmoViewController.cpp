/*
 * Shows a scrolling help page whose parts are stacked by frame, each placed from the bottom edge
 * of the one above. viewDidLoad() pins the scroll view, keeps its bottom constraint and adds the
 * parts, which the getters make on first use; viewDidLayoutSubviews() then sets frames and scroll
 * height from the current width. The download button puts the store screen over the page, and this
 * object takes it down again as the delegate. The banner's height acts through the kept constraint
 * alone.
 */
#include "settings/shared/ZKQuestionFourEsmoViewController.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/hub/ZKAppIdentity.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "platform/ui/SystemColor.h"
#include "settings/shared/ZKHelpPageEsmoLayout.h"

namespace {

// On a phone the picture spans the width less 40 points each side; on a tablet it is
// this wide and centred.
constexpr double kImageLeft = 40;
// Twice kImageLeft, which centres the picture on a phone; change both together. A width of 390
// leaves 310 for the picture.
constexpr double kImageSideRoom = 80;
constexpr double kTabletImageWidth = 500;
constexpr double kButtonWidth = 260;
constexpr double kButtonHeight = 40;

// The English text is both key and fallback, so rewording it also changes which translation is
// looked up.
std::string appText(const char* text)
{
    return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(text, text);
}

}

std::shared_ptr<ZKQuestionFourEsmoViewController> ZKQuestionFourEsmoViewController::create()
{
    return std::shared_ptr<ZKQuestionFourEsmoViewController>(new ZKQuestionFourEsmoViewController());
}

const std::shared_ptr<tov::ScrollView>& ZKQuestionFourEsmoViewController::scrollView()
{
    if (!m_scrollView)
        m_scrollView = ZKHelpPageEsmoLayout::makeScrollView();
    return m_scrollView;
}

const std::shared_ptr<tov::Label>& ZKQuestionFourEsmoViewController::titleLabel()
{
    if (!m_titleLabel)
        m_titleLabel = ZKHelpPageEsmoLayout::makeTitleLabel(appText("Need to specify an output format, codec, etc.?"));
    return m_titleLabel;
}

const std::shared_ptr<tov::View>& ZKQuestionFourEsmoViewController::lineView()
{
    if (!m_lineView)
        m_lineView = ZKHelpPageEsmoLayout::makeLineView();
    return m_lineView;
}

const std::shared_ptr<tov::Label>& ZKQuestionFourEsmoViewController::oneLabel()
{
    if (!m_oneLabel) {
        m_oneLabel = ZKHelpPageEsmoLayout::makeTextLabel(appText("Advantages of this APP: fast compression, small storage "
                                                                 "space, suitable for free up storage space"));
    }
    return m_oneLabel;
}

const std::shared_ptr<tov::Label>& ZKQuestionFourEsmoViewController::twoLabel()
{
    if (!m_twoLabel) {
        m_twoLabel = ZKHelpPageEsmoLayout::makeTextLabel(appText("If you need to set more parameters: output format, codec, "
                                                                 "pixel format, volume, audio bitrate, etc., please download "
                                                                 "Quennick"));
    }
    return m_twoLabel;
}

const std::shared_ptr<tov::ImageView>& ZKQuestionFourEsmoViewController::twoImageView()
{
    if (!m_twoImageView)
        m_twoImageView = ZKHelpPageEsmoLayout::makeGuideImageView("zkos_eoes_guide_for_quennick");
    return m_twoImageView;
}

const std::shared_ptr<tov::Button>& ZKQuestionFourEsmoViewController::downloadButton()
{
    if (!m_downloadButton) {
        m_downloadButton = tov::Button::buttonWithType(tov::ButtonType::Custom);
        // The tint is read once, when the button is made.
        m_downloadButton->setBackgroundColor(view()->tintColor());
        m_downloadButton->setTitle(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Download", "Download"), tov::ControlStateNormal);
        m_downloadButton->titleLabel()->setFont(tov::Font::systemFont(16, tov::FontWeight::Medium));
        m_downloadButton->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        m_downloadButton->layer()->setCornerRadius(8);
        m_downloadButton->setClipsToBounds(true);
        m_downloadButton->accessibilityIdentifier = "help.download";
        // The page owns the button and the button owns its action, so the action holds the page
        // weakly to avoid a cycle.
        std::weak_ptr<ZKQuestionFourEsmoViewController> weak
            = std::static_pointer_cast<ZKQuestionFourEsmoViewController>(shared_from_this());
        m_downloadButton->addAction(
            [weak](tov::Control&) {
                if (auto page = weak.lock())
                    page->downloadButtonDidPress();
            },
            tov::ControlEventTouchUpInside);
    }
    return m_downloadButton;
}

double ZKQuestionFourEsmoViewController::heightForText(const tov::Label& label)
{
    // The margins taken off here are those that viewDidLayoutSubviews() takes off for the label's
    // frame; the two must agree or the text would wrap differently from how it was measured.
    return ZKHelpPageEsmoLayout::heightForText(label, view()->bounds().width() - ZKHelpPageEsmoLayout::kTextMargins);
}

void ZKQuestionFourEsmoViewController::downloadButtonDidPress()
{
    auto store = tov::StoreProductViewController::create();
    store->setDelegate(std::static_pointer_cast<ZKQuestionFourEsmoViewController>(shared_from_this()));
    presentViewController(store, true);
    // Asked for after presenting, so the screen does not wait for the product page to load.
    store->loadProductWithParameters(ZKAppIdentity::kQuennickStoreIdentifier);
}

void ZKQuestionFourEsmoViewController::productViewControllerDidFinish(tov::StoreProductViewController& controller)
{
    controller.dismissViewController(true);
}

void ZKQuestionFourEsmoViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    view()->setBackgroundColor(tov::SystemColor::systemBackground());
    // The returned bottom constraint is kept because setBannerAdViewHeight() moves the scroll
    // view's end through it.
    m_scrollViewBottomConstraint = ZKHelpPageEsmoLayout::pinToSafeArea(*view(), scrollView());
    // The list names its element type because the getters return pointers to different classes,
    // from which the compiler could not deduce one. The parts are added from top to bottom.
    for (const auto& element : std::initializer_list<std::shared_ptr<tov::View>> { titleLabel(), lineView(), oneLabel(),
             twoLabel(), twoImageView(), downloadButton() })
        scrollView()->addSubview(element);
}

void ZKQuestionFourEsmoViewController::viewDidLayoutSubviews()
{
    ZKBaseViewController::viewDidLayoutSubviews();
    // The scroll view's own width is used, so frames follow its size after a rotation. The frames
    // below must stay in this order, since each reads the finished frame of the part above it.
    const double width = scrollView()->bounds().width();
    const double textWidth = width - ZKHelpPageEsmoLayout::kTextMargins;
    titleLabel()->setFrame({ 16, 20, textWidth, heightForText(*titleLabel()) });
    // The label's height includes 20 points of padding, so the line needs no gap of its own. A
    // title text 24 high gives a label from 20 to 64, the line at 64 and the first text at 74.5.
    lineView()->setFrame({ 16, titleLabel()->frame().maxY(), textWidth, 0.5 });
    oneLabel()->setFrame({ 16, lineView()->frame().maxY() + 10, textWidth, heightForText(*oneLabel()) });
    // The second text starts inside the first one's bottom padding: the two read as
    // one paragraph.
    twoLabel()->setFrame({ 16, oneLabel()->frame().maxY() - 10, textWidth, heightForText(*twoLabel()) });
    const bool tablet = traitCollection().idiom == tov::UserInterfaceIdiom::Pad;
    const double imageWidth = tablet ? kTabletImageWidth : width - kImageSideRoom;
    // A tablet width of 820 puts the picture at (820 - 500) / 2 = 160; on a phone it starts at 40.
    const double imageLeft = tablet ? (width - kTabletImageWidth) / 2 : kImageLeft;
    // The picture's height is worked out from the width just chosen, so both have to come from the
    // same value.
    twoImageView()->setFrame({ imageLeft, twoLabel()->frame().maxY() + 20, imageWidth,
        ZKHelpPageEsmoLayout::heightForImage(*twoImageView(), imageWidth) });
    // Centred: at a width of 390 the button starts at 65.
    downloadButton()->setFrame({ (width - kButtonWidth) / 2, twoImageView()->frame().maxY() + 30, kButtonWidth, kButtonHeight });
    // Comes last because it needs the button's final frame; 20 points stay free under it. The zero
    // width leaves nothing to scroll sideways.
    scrollView()->setContentSize({ 0, downloadButton()->frame().maxY() + 20 });
}

void ZKQuestionFourEsmoViewController::setBannerAdViewHeight(double height)
{
    // The constraint exists from viewDidLoad() on; until then the pointer passed here is null.
    ZKHelpPageEsmoLayout::followBanner(m_scrollViewBottomConstraint.get(), height);
}
