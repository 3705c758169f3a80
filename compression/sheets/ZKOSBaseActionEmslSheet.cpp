/*
 * Runs a bottom sheet from first layout to exit. The table, header and panel are made on first
 * use, joined in viewDidLoad, measured and hidden before the first appearance and sprung in after
 * it. A tap on a row writes m_selectedIndex, which the row images and the OK step read back.
 * Cancel, OK and the panel's own close request meet in removeActionSheet; OK then goes on to
 * reportDone, so a cancelled sheet stays silent.
 */
#include "compression/sheets/ZKOSBaseActionEmslSheet.h"

#include "platform/ui/ImageResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TransitionCoordinator.h"

namespace {

tov::BottomSheetView::Metrics sheetMetrics(double cellHeight)
{
    tov::BottomSheetView::Metrics metrics;
    metrics.dimmingAlpha = 0.6;
    // The same 50 that the header's headerHeight() returns from its own constant, so the two must
    // change together.
    metrics.headerHeight = 50;
    metrics.headerCornerRadius = 10;
    metrics.reservedHeight = 200;
    // One and a half rows: a short view still shows a row and hints at the next.
    metrics.minimumListHeight = 1.5 * cellHeight;
    metrics.closeFraction = 0.5;
    metrics.entrySpring = { 0.65, 0.8, 0 };
    metrics.exitSpring = { 0.55, 1, 0 };
    metrics.dragSpring = { 0.5, 0.7, 1 };
    return metrics;
}

}

std::shared_ptr<ZKOSBaseActionEmslSheet> ZKOSBaseActionEmslSheet::create()
{
    return std::shared_ptr<ZKOSBaseActionEmslSheet>(new ZKOSBaseActionEmslSheet());
}

std::shared_ptr<ZKOSBaseActionEmslSheet> ZKOSBaseActionEmslSheet::createWithHeaderView(
    std::shared_ptr<ZKOSActionSheetSectionEmslHeader> header)
{
    return std::shared_ptr<ZKOSBaseActionEmslSheet>(new ZKOSBaseActionEmslSheet(std::move(header)));
}

// A null header is allowed: headerView() then makes one. Views cannot be made here, because they
// need self(), and shared_from_this() fails until create() has put the object in its shared_ptr.
ZKOSBaseActionEmslSheet::ZKOSBaseActionEmslSheet(std::shared_ptr<ZKOSActionSheetSectionEmslHeader> header)
    : m_headerView(std::move(header))
{
}

ZKOSBaseActionEmslSheet::~ZKOSBaseActionEmslSheet() = default;

void ZKOSBaseActionEmslSheet::setTitleText(const std::string& text)
{
    m_titleText = text;
    headerView()->title()->setText(text);
}

const std::shared_ptr<tov::TableView>& ZKOSBaseActionEmslSheet::collectionView()
{
    // A table handed in through setCollectionView skips this block, so its giver must have set the
    // data source, the delegate and the row classes.
    if (!m_collectionView) {
        m_collectionView = tov::TableView::create(tov::Screen::main().bounds(), tov::TableViewStyle::Plain);
        m_collectionView->setBackgroundColor(tov::SystemColor::systemBackground());
        m_collectionView->alwaysBounceVertical = true;
        m_collectionView->setDataSource(self());
        m_collectionView->setDelegate(self());
        m_collectionView->accessibilityIdentifier = "sheet.table";
        registerRows(*m_collectionView);
    }
    return m_collectionView;
}

const std::shared_ptr<ZKOSActionSheetSectionEmslHeader>& ZKOSBaseActionEmslSheet::headerView()
{
    if (!m_headerView) {
        m_headerView = ZKOSActionSheetSectionEmslHeader::create();
        m_headerView->setDelegate(self());
    }
    return m_headerView;
}

const std::shared_ptr<tov::BottomSheetView>& ZKOSBaseActionEmslSheet::sheetPanel()
{
    if (!m_sheetPanel) {
        // cellHeight is read once, here. A subclass with other rows must set it before anything
        // touches the panel, or the minimum list height stays at 1.5 times the old value (66 for
        // 44).
        m_sheetPanel = tov::BottomSheetView::create(tov::Screen::main().bounds(), sheetMetrics(cellHeight));
        // The sheet owns the panel and the panel owns this handler, so a strong capture would keep
        // both alive for good.
        std::weak_ptr<ZKOSBaseActionEmslSheet> weak = self();
        m_sheetPanel->closeRequestHandler = [weak] {
            if (auto sheet = weak.lock())
                sheet->removeActionSheet();
        };
        // Through this delegate the sheet lets the drag run together with other gestures;
        // setDismissGestureDelegate replaces it.
        m_sheetPanel->dragGesture()->setDelegate(std::weak_ptr<tov::GestureRecognizerDelegate>(self()));
    }
    return m_sheetPanel;
}

double ZKOSBaseActionEmslSheet::maxCollectionViewHeight()
{
    return sheetPanel()->maximumListHeight();
}

// The panel is laid out before the table because the table's room comes from it. Call this after
// any change in the number or height of rows.
void ZKOSBaseActionEmslSheet::updateCollectionViewHeight()
{
    sheetPanel()->setListContentHeight(collectionViewHeight());
    sheetPanel()->layoutIfNeeded();
    collectionView()->layoutIfNeeded();
}

void ZKOSBaseActionEmslSheet::updateTheme()
{
    // The table's colour is the source for the other two, so recolour the table first and then
    // call this.
    const tov::Color background = collectionView()->backgroundColor();
    collectionWrapperView()->setBackgroundColor(background);
    headerView()->setBackgroundColor(background);
    collectionView()->layoutIfNeeded();
}

void ZKOSBaseActionEmslSheet::addSheetSubview(const std::shared_ptr<tov::View>& view)
{
    mainStackView()->addSubview(view);
}

void ZKOSBaseActionEmslSheet::setDismissGestureDelegate(std::weak_ptr<tov::GestureRecognizerDelegate> delegate)
{
    downGesture()->setDelegate(std::move(delegate));
}

void ZKOSBaseActionEmslSheet::setDismissGestureDisabled(bool disabled)
{
    downGesture()->setEnabled(!disabled);
}

void ZKOSBaseActionEmslSheet::setupCollectionWrapperView()
{
    sheetPanel()->setListView(collectionView());
}

void ZKOSBaseActionEmslSheet::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(tov::Color::clear());
    sheetPanel()->setFrame(view()->bounds());
    sheetPanel()->setHeaderView(headerView());
    view()->addSubview(sheetPanel());
    // Comes last, so that an override finds the header and the panel already in place.
    setupCollectionWrapperView();
}

void ZKOSBaseActionEmslSheet::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        auto appearance = tov::NavigationBarAppearance::withTransparentBackground();
        appearance.backgroundColor = tov::Color::clear();
        navigation->navigationBar()->setStandardAppearance(appearance);
        navigation->navigationBar()->setScrollEdgeAppearance(appearance);
        navigation->navigationBar()->setCompactAppearance(appearance);
    }
    // Only the first appearance hides the panel; when the sheet comes back from under another
    // controller, no entry animation would bring it out again.
    if (m_isFirstLoad)
        sheetPanel()->hidePanelForEntry();
    collectionView()->reloadData();
    updateCollectionViewHeight();
}

void ZKOSBaseActionEmslSheet::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    if (!m_isFirstLoad)
        return;
    // Measured again before the spring, since the view may have got its final size only now.
    updateCollectionViewHeight();
    sheetPanel()->animateIn();
    updateTheme();
    m_isFirstLoad = false;
}

void ZKOSBaseActionEmslSheet::viewWillTransitionToSize(tov::Size size, tov::TransitionCoordinator& coordinator)
{
    ViewController::viewWillTransitionToSize(size, coordinator);
    std::weak_ptr<ZKOSBaseActionEmslSheet> weak = self();
    // The list's limit follows the view's height: 800 points leave 800 - 50 - 200 = 550, and 390
    // leave 140. Measuring inside the block moves the panel along with the rotation.
    coordinator.animateAlongsideTransition([weak] {
        // The panel masks the header's corners again in the layout this brings.
        if (auto sheet = weak.lock())
            sheet->updateCollectionViewHeight();
    });
}

void ZKOSBaseActionEmslSheet::removeActionSheet()
{
    sheetPanel()->closePresentation(*this);
}

void ZKOSBaseActionEmslSheet::headerCancelButtonPressed()
{
    removeActionSheet();
}

void ZKOSBaseActionEmslSheet::headerDoneButtonPressed()
{
    removeActionSheet();
    // Without a tap or setSelectedIndex this reports row 0, the initial mark.
    reportDone(m_selectedIndex);
}

void ZKOSBaseActionEmslSheet::reportDone(int64_t action)
{
    // The listener may drop the last outside reference to the sheet during the call; this one
    // keeps it alive until the call returns.
    auto keep = shared_from_this();
    if (auto listener = m_delegate.lock())
        listener->baseDoneButtonPressedAction(action, *this);
}

std::shared_ptr<tov::TableViewCell> ZKOSBaseActionEmslSheet::tableViewCellForRowAtIndexPath(tov::TableView&,
    const tov::IndexPath&)
{
    return tov::TableViewCell::create();
}

void ZKOSBaseActionEmslSheet::tableViewDidSelectRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    m_selectedIndex = indexPath.row;
    // The reload redraws the old row as well as the new one, so the earlier mark goes away.
    table.reloadData();
}

std::shared_ptr<tov::Image> ZKOSBaseActionEmslSheet::markImageForRow(int64_t row) const
{
    return tov::ImageResources::named(row == m_selectedIndex ? kSelectedImageName : kUnselectedImageName);
}
