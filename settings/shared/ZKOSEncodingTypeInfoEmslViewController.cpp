/*
 * Puts a bottom sheet together and runs it from its entry to its closing. viewDidLoad() hands the
 * header, the list and the message area to the panel; the first appearance hides the panel,
 * measures the list and slides the panel in, and m_shown stops later appearances from doing so
 * again. The ways to close meet in removeActionSheet(), while the right button puts the store
 * screen on top and leaves the sheet in place. Several getters take a weak pointer to this object
 * as they make their view, so it must already be held by a shared pointer.
 */
#include "settings/shared/ZKOSEncodingTypeInfoEmslViewController.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/hub/ZKAppIdentity.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TransitionCoordinator.h"

namespace {

// Kept free on both sides of the message and of the button strip.
constexpr double kStripInset = 16;
// Kept free inside the strip, on both sides of a button; two buttons side by side are thus 40
// points apart.
constexpr double kButtonInset = 20;

// The panel's own numbers are this sheet's (dim 0.6, header 50 with radius 10, 200
// points kept free above it, half-height drag, springs 0.65/0.8, 0.55/1, 0.5/0.7 with
// velocity 1); only the list's floor depends on the row height.
tov::BottomSheetView::Metrics sheetMetrics(double cellHeight)
{
    tov::BottomSheetView::Metrics metrics;
    metrics.headerHeight = ZKOSEncodingTypeEmslViewControllerHeader::kHeaderHeight;
    // With the default row height of 80 the list's floor is 120 points.
    metrics.minimumListHeight = 1.5 * cellHeight;
    return metrics;
}

// Gives both strip buttons one look. The action is left to the caller, which has the weak pointer
// that it needs.
std::shared_ptr<tov::Button> stripButton(const std::string& title, const tov::Color& background, const char* identifier)
{
    auto button = tov::Button::buttonWithType(tov::ButtonType::Custom);
    button->setBackgroundColor(background);
    button->setTitle(title, tov::ControlStateNormal);
    button->layer()->setCornerRadius(6);
    button->setClipsToBounds(true);
    button->titleLabel()->setFont(tov::Font::systemFont(15, tov::FontWeight::Medium));
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    button->accessibilityIdentifier = identifier;
    return button;
}

}

std::shared_ptr<ZKOSEncodingTypeInfoEmslViewController> ZKOSEncodingTypeInfoEmslViewController::create()
{
    // The constructor is protected, so std::make_shared cannot reach it. The shared pointer has to
    // exist before self() is used, which is why the views are not made in the constructor.
    return std::shared_ptr<ZKOSEncodingTypeInfoEmslViewController>(new ZKOSEncodingTypeInfoEmslViewController());
}

void ZKOSEncodingTypeInfoEmslViewController::setTitleText(const std::string& text)
{
    m_titleText = text;
    // Makes the header if there is none yet, so a title can be set before the view loads.
    headerView()->title()->setText(text);
}

const std::shared_ptr<tov::BottomSheetView>& ZKOSEncodingTypeInfoEmslViewController::sheetPanel()
{
    if (!m_sheetPanel) {
        // cellHeight is read here, once: set it before anything asks for the panel, and that
        // includes getters such as headerView()'s neighbours backgroundView() and downGesture().
        // The screen's bounds are a starting frame that viewDidLoad() replaces.
        m_sheetPanel = tov::BottomSheetView::create(tov::Screen::main().bounds(), sheetMetrics(cellHeight));
        // This object owns the panel and the panel owns the handler; the weak pointer keeps them
        // from holding each other alive.
        std::weak_ptr<ZKOSEncodingTypeInfoEmslViewController> weak = self();
        m_sheetPanel->closeRequestHandler = [weak] {
            if (auto sheet = weak.lock())
                sheet->removeActionSheet();
        };
    }
    return m_sheetPanel;
}

const std::shared_ptr<ZKOSEncodingTypeEmslViewControllerHeader>& ZKOSEncodingTypeInfoEmslViewController::headerView()
{
    if (!m_headerView) {
        m_headerView = ZKOSEncodingTypeEmslViewControllerHeader::create();
        m_headerView->setDelegate(std::weak_ptr<ZKOSEncodingTypeViewControllerEmslHeaderDelegate>(self()));
    }
    return m_headerView;
}

const std::shared_ptr<tov::TableView>& ZKOSEncodingTypeInfoEmslViewController::tableView()
{
    if (!m_tableView) {
        m_tableView = tov::TableView::create(tov::Screen::main().bounds(), tov::TableViewStyle::Plain);
        // updateTheme() reads this colour back and gives it to the header and the panel's body, so
        // it is the one place to change the sheet's background.
        m_tableView->setBackgroundColor(tov::SystemColor::systemBackground());
        m_tableView->alwaysBounceVertical = true;
        m_tableView->setDataSource(std::weak_ptr<tov::TableViewDataSource>(self()));
        m_tableView->accessibilityIdentifier = "moreSettings.table";
    }
    return m_tableView;
}

const std::shared_ptr<tov::Label>& ZKOSEncodingTypeInfoEmslViewController::titleLabel()
{
    if (!m_titleLabel) {
        static constexpr const char* kMessage = "You can set the output format, codec, pixel format, volume, audio bit rate, etc., "
                                                "please use APP: Quennick";
        m_titleLabel = tov::Label::create();
        // The English sentence is both the key and the fallback, so changing its wording also
        // changes which translation is looked up.
        m_titleLabel->setText(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(kMessage, kMessage));
        m_titleLabel->setFont(tov::Font::systemFont(16, tov::FontWeight::Medium));
        m_titleLabel->setTextAlignment(tov::TextAlignment::Center);
        m_titleLabel->setNumberOfLines(0);
        m_titleLabel->setAdjustsFontSizeToFitWidth(true);
        // The label's height is fixed by titleLabelHeight, so a long translation has to wrap and
        // shrink to fit, from 16 points down to 8 at most.
        m_titleLabel->setMinimumScaleFactor(0.5);
        m_titleLabel->accessibilityIdentifier = "moreSettings.message";
    }
    return m_titleLabel;
}

const std::shared_ptr<tov::View>& ZKOSEncodingTypeInfoEmslViewController::bottomView()
{
    if (!m_bottomView)
        m_bottomView = tov::View::create();
    return m_bottomView;
}

const std::shared_ptr<tov::Button>& ZKOSEncodingTypeInfoEmslViewController::leftButton()
{
    if (!m_leftButton) {
        // The strip's words come from ZKLocalizeEoesUtil, the message and the header's caption
        // from ZKAppLocalizeEoesUtil. The key here is lower case, unlike the fallback.
        m_leftButton = stripButton(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("cancel", "Cancel"),
            tov::SystemColor::systemPurple(), "moreSettings.cancel");
        std::weak_ptr<ZKOSEncodingTypeInfoEmslViewController> weak = self();
        m_leftButton->addAction(
            [weak](tov::Control&) {
                if (auto sheet = weak.lock())
                    sheet->leftButtonDidPress();
            },
            tov::ControlEventTouchUpInside);
    }
    return m_leftButton;
}

const std::shared_ptr<tov::Button>& ZKOSEncodingTypeInfoEmslViewController::rightButton()
{
    if (!m_rightButton) {
        m_rightButton = stripButton(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("OK", "OK"),
            tov::SystemColor::systemTeal(), "moreSettings.ok");
        std::weak_ptr<ZKOSEncodingTypeInfoEmslViewController> weak = self();
        m_rightButton->addAction(
            [weak](tov::Control&) {
                if (auto sheet = weak.lock())
                    sheet->rightButtonDidPress();
            },
            tov::ControlEventTouchUpInside);
    }
    return m_rightButton;
}

void ZKOSEncodingTypeInfoEmslViewController::buildMessageArea()
{
    // The panel lays the list out and puts this row of fixed height under it, down to
    // the safe area's bottom; inside it the message and the strip are pinned.
    auto area = tov::View::create();
    // By default 150 for the message and 60 for the strip, 210 together. Both heights are read
    // here and in the constraints below, so a change after the view has loaded does not reach the
    // layout.
    sheetPanel()->setAccessoryView(area, titleLabelHeight + bottomViewHeight, 0);
    // The anchors below tie these views to the area and to one another, so they are put in the
    // tree before the constraints are activated.
    area->addSubview(titleLabel());
    area->addSubview(bottomView());
    bottomView()->addSubview(leftButton());
    bottomView()->addSubview(rightButton());
    const double share = 0.5;
    // In an area 390 wide the strip is 358, and half of it less 40 makes each button 139. Without
    // the right button the left one takes the full share, 358 - 40 = 318.
    const double buttonShare = hiddenRightButton ? 1.0 : share;
    // The hidden button keeps its constraints and its place, now underneath the widened left one.
    rightButton()->setHidden(hiddenRightButton);
    tov::LayoutConstraint::activate({
        bottomView()->leadingAnchor().constraintEqualTo(area->leadingAnchor(), kStripInset),
        bottomView()->trailingAnchor().constraintEqualTo(area->trailingAnchor(), -kStripInset),
        bottomView()->bottomAnchor().constraintEqualTo(area->bottomAnchor()),
        bottomView()->heightAnchor().constraintEqualToConstant(bottomViewHeight),
        leftButton()->leadingAnchor().constraintEqualTo(bottomView()->leadingAnchor(), kButtonInset),
        leftButton()->widthAnchor().constraintEqualTo(bottomView()->widthAnchor(), buttonShare, -2 * kButtonInset),
        leftButton()->topAnchor().constraintEqualTo(bottomView()->topAnchor(), 10),
        leftButton()->heightAnchor().constraintEqualTo(bottomView()->heightAnchor(), 1.0, -20),
        rightButton()->trailingAnchor().constraintEqualTo(bottomView()->trailingAnchor(), -kButtonInset),
        rightButton()->widthAnchor().constraintEqualTo(bottomView()->widthAnchor(), share, -2 * kButtonInset),
        rightButton()->topAnchor().constraintEqualTo(bottomView()->topAnchor(), 10),
        rightButton()->heightAnchor().constraintEqualTo(bottomView()->heightAnchor(), 1.0, -20),
        titleLabel()->leadingAnchor().constraintEqualTo(area->leadingAnchor(), kStripInset),
        titleLabel()->trailingAnchor().constraintEqualTo(area->trailingAnchor(), -kStripInset),
        titleLabel()->bottomAnchor().constraintEqualTo(bottomView()->topAnchor()),
        titleLabel()->heightAnchor().constraintEqualToConstant(titleLabelHeight),
    });
}

double ZKOSEncodingTypeInfoEmslViewController::maxTableViewHeight()
{
    return sheetPanel()->maximumListHeight();
}

void ZKOSEncodingTypeInfoEmslViewController::updateTableHeightConstraints()
{
    // The order matters: the panel first learns the content's height, then lays itself out and
    // sizes the list, and the list arranges its content last, in its new frame.
    sheetPanel()->setListContentHeight(tableView()->contentSize().height);
    sheetPanel()->layoutIfNeeded();
    tableView()->layoutIfNeeded();
}

void ZKOSEncodingTypeInfoEmslViewController::updateTheme()
{
    const tov::Color background = tableView()->backgroundColor();
    collectionWrapperView()->setBackgroundColor(background);
    headerView()->setBackgroundColor(background);
    tableView()->layoutIfNeeded();
}

std::shared_ptr<tov::TableViewCell> ZKOSEncodingTypeInfoEmslViewController::tableViewCellForRowAtIndexPath(tov::TableView&,
    const tov::IndexPath&)
{
    // The list reports zero rows, so it has no row to ask for; a blank cell merely satisfies the
    // return type.
    return tov::TableViewCell::create();
}

void ZKOSEncodingTypeInfoEmslViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Lets the screen that opened the sheet show through beneath the panel's dim.
    view()->setBackgroundColor(tov::Color::clear());
    sheetPanel()->setFrame(view()->bounds());
    sheetPanel()->setHeaderView(headerView());
    sheetPanel()->setListView(tableView());
    buildMessageArea();
    view()->addSubview(sheetPanel());
}

void ZKOSEncodingTypeInfoEmslViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Done before the first entry only. When the store screen goes away this runs again, but
    // viewDidAppear() then returns early, so a panel hidden here would never slide back in.
    if (!m_shown)
        sheetPanel()->hidePanelForEntry();
    // Reloaded before measuring, since the list's limit is applied to its content height.
    tableView()->reloadData();
    updateTableHeightConstraints();
}

void ZKOSEncodingTypeInfoEmslViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // The store screen going away brings the sheet back on screen; it is already up.
    if (m_shown)
        return;
    // Set before the slide starts, so a further appearance takes the early return above.
    m_shown = true;
    // Measured again now that the view is on screen, so that the slide starts from up-to-date
    // heights.
    updateTableHeightConstraints();
    sheetPanel()->animateIn();
    updateTheme();
}

void ZKOSEncodingTypeInfoEmslViewController::viewWillTransitionToSize(tov::Size size, tov::TransitionCoordinator& coordinator)
{
    ViewController::viewWillTransitionToSize(size, coordinator);
    std::weak_ptr<ZKOSEncodingTypeInfoEmslViewController> weak = self();
    // Runs with the transition's own animation, so the list's height changes along with the
    // turning view. The weak pointer lets the sheet go away before the transition does.
    coordinator.animateAlongsideTransition([weak] {
        // The panel masks the header's top corners again in the layout this brings.
        if (auto sheet = weak.lock())
            sheet->updateTableHeightConstraints();
    });
}

void ZKOSEncodingTypeInfoEmslViewController::leftButtonDidPress()
{
    removeActionSheet();
}

void ZKOSEncodingTypeInfoEmslViewController::rightButtonDidPress()
{
    auto store = tov::StoreProductViewController::create();
    store->setDelegate(std::weak_ptr<tov::StoreProductViewControllerDelegate>(self()));
    presentViewController(store, true);
    // Loading is asked for after the screen is presented, so the screen does not wait for the
    // product page.
    store->loadProductWithParameters(ZKAppIdentity::kQuennickStoreIdentifier);
}

void ZKOSEncodingTypeInfoEmslViewController::productViewControllerDidFinish(tov::StoreProductViewController& controller)
{
    // Takes down the store screen alone. The sheet then appears again with m_shown set and stays
    // as it was.
    controller.dismissViewController(true);
}

void ZKOSEncodingTypeInfoEmslViewController::removeActionSheet()
{
    // The panel is given this controller because it ends the presentation itself, after its slide.
    // Cancel, both header calls and the panel's own close request come through here.
    sheetPanel()->closePresentation(*this);
}
