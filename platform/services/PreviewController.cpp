/*
 * Keeps the current index, the pager's offset and the map of live pages in step for a swipeable
 * list of files. reloadData fills the item lists, layoutPages turns them into frames once the
 * pager has a width, and updatePages creates and drops pages around the index. The index changes
 * through a reload, setCurrentPreviewItemIndex or a scroll, and with a pager present each path
 * goes on to updatePages and updateBar. Before viewDidLoad has made the pager, the first two only
 * store state.
 */
#include "platform/services/PreviewController.h"

#include "platform/foundation/SystemText.h"
#include "platform/media/FileURL.h"
#include "platform/services/PreviewContent.h"
#include "platform/services/PreviewPageView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace tov {

// Hears the pager's scrolling for the controller, which it holds weakly.
class PreviewController::Pager : public ScrollViewDelegate {
public:
    explicit Pager(std::weak_ptr<PreviewController> owner)
        : m_owner(std::move(owner))
    {
    }
    void scrollViewDidScroll(ScrollView&) override
    {
        if (auto owner = m_owner.lock())
            owner->pagerDidScroll();
    }

private:
    // Weak because the controller owns this object through m_pagerDelegate; a strong pointer back
    // would keep both alive for good.
    std::weak_ptr<PreviewController> m_owner;
};

// The constructor is protected, so make_shared cannot reach it. The object must be owned by a
// shared_ptr because viewDidLoad and the dismissal callbacks use shared_from_this.
std::shared_ptr<PreviewController> PreviewController::create()
{
    return std::shared_ptr<PreviewController>(new PreviewController());
}

PreviewController::PreviewController()
{
    modalPresentationStyle = ModalPresentationStyle::FullScreen;
}

PreviewController::~PreviewController() = default;

// Index 2 of 5 items gives "3 of 5".
std::string PreviewController::counterText(int64_t index, int64_t count)
{
    return std::to_string(index + 1) + " of " + std::to_string(count);
}

void PreviewController::setDataSource(std::weak_ptr<PreviewControllerDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
}

// An index outside the items, negative ones included, gives an empty path.
std::string PreviewController::previewItemPathAtIndex(int64_t index) const
{
    if (index < 0 || index >= numberOfPreviewItems())
        return {};
    return m_items[static_cast<size_t>(index)];
}

// Checks against the modes list, not the items: during a reload the items are complete while the
// modes are still being filled, so a delegate asking back for an unanswered index gets Disabled.
PreviewItemEditingMode PreviewController::editingModeForPreviewItemAtIndex(int64_t index) const
{
    if (index < 0 || index >= static_cast<int64_t>(m_editingModes.size()))
        return PreviewItemEditingMode::Disabled;
    return m_editingModes[static_cast<size_t>(index)];
}

std::shared_ptr<PreviewPageView> PreviewController::pageAtIndex(int64_t index) const
{
    auto found = m_pages.find(index);
    return found == m_pages.end() ? nullptr : found->second;
}

// The map iterates by key, so the indices come out ascending.
std::vector<int64_t> PreviewController::loadedPageIndices() const
{
    std::vector<int64_t> indices;
    for (const auto& [index, page] : m_pages)
        indices.push_back(index);
    return indices;
}

// Works with or without a loaded view; without one, only the lists and the index are renewed.
// m_reloaded tells viewDidLoad not to ask the data source a second time.
void PreviewController::reloadData()
{
    m_reloaded = true;
    m_items.clear();
    m_editingModes.clear();
    auto source = m_dataSource.lock();
    // No data source, or a negative count, is treated as no items.
    const int64_t count = source ? std::max<int64_t>(0, source->numberOfPreviewItemsInPreviewController(*this)) : 0;
    for (int64_t i = 0; i < count; ++i)
        m_items.push_back(filePathFromURL(source->previewControllerPreviewItemAtIndex(*this, i)));
    // Asked in a second pass, when m_items is complete, so the delegate can look up any item's
    // path from inside the call.
    auto delegate = m_delegate.lock();
    for (int64_t i = 0; i < count; ++i) {
        m_editingModes.push_back(delegate
                ? delegate->previewControllerEditingModeForPreviewItem(*this, i, m_items[static_cast<size_t>(i)])
                : PreviewItemEditingMode::Disabled);
    }
    // If index 4 was current and 3 items remain, it becomes 2; with no items it is 0.
    m_currentIndex = std::clamp<int64_t>(m_currentIndex, 0, std::max<int64_t>(0, count - 1));
    // Pages are keyed by index and were made for the old paths, so none can be reused even where
    // the index still exists.
    for (auto& [index, page] : m_pages) {
        page->unload();
        page->removeFromSuperview();
    }
    m_pages.clear();
    if (!m_pager)
        return;
    // Forgetting the width makes layoutPages see a change and scroll the pager to the current
    // index, which the clamp above may have moved.
    m_pageWidth = 0;
    layoutPages();
    updatePages();
    updateBar();
}

void PreviewController::setCurrentPreviewItemIndex(int64_t index)
{
    // The clamp uses the items of the last reload. Before the first one there are none and every
    // index becomes 0, so call reloadData before choosing a start page.
    index = std::clamp<int64_t>(index, 0, std::max<int64_t>(0, numberOfPreviewItems() - 1));
    if (index == m_currentIndex)
        return;
    // Set before the pager moves, so a scroll report for the final offset finds the index
    // unchanged and returns early.
    m_currentIndex = index;
    if (!m_pager)
        return;
    // Without a width there is no offset to compute; layoutPages sets it from m_currentIndex
    // later.
    if (m_pageWidth > 0)
        m_pager->setContentOffset({ static_cast<double>(index) * m_pageWidth, 0 }, false);
    updatePages();
    updateBar();
}

void PreviewController::loadView()
{
    auto root = View::create(Rect({ 0, 0 }, Screen::main().bounds().size));
    root->setBackgroundColor(Color::white());
    setView(root);
}

void PreviewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto root = view();
    std::weak_ptr<PreviewController> weakSelf = std::static_pointer_cast<PreviewController>(shared_from_this());

    m_pager = ScrollView::create();
    m_pager->accessibilityIdentifier = "PreviewPager";
    m_pager->pagingEnabled = true;
    m_pager->directionalLockEnabled = true;
    m_pager->showsHorizontalScrollIndicator = false;
    m_pager->showsVerticalScrollIndicator = false;
    m_pager->contentInsetAdjustmentBehavior = ScrollViewContentInsetAdjustment::Never;
    m_pager->setBackgroundColor(Color::white());
    m_pagerDelegate = std::make_shared<Pager>(weakSelf);
    m_pager->setDelegate(m_pagerDelegate);
    root->addSubview(m_pager);

    m_bar = View::create();
    m_bar->setBackgroundColor(Color::fromWhite(0.97, 0.96));
    m_bar->accessibilityIdentifier = "PreviewBar";
    root->addSubview(m_bar);
    m_barSeparator = View::create();
    m_barSeparator->setBackgroundColor(Color::fromWhite(0.78, 1));
    m_bar->addSubview(m_barSeparator);
    m_doneButton = Button::buttonWithType(ButtonType::System);
    m_doneButton->setTitle(SystemText::localized("Done"), ControlStateNormal);
    m_doneButton->titleLabel()->setFont(Font::systemFont(17, FontWeight::Semibold));
    m_doneButton->accessibilityIdentifier = "Done";
    // The controller holds the button, so the action captures it weakly to avoid an ownership
    // cycle.
    m_doneButton->addAction([weakSelf](Control&) {
        if (auto self = weakSelf.lock())
            self->done();
    },
        ControlEventTouchUpInside);
    m_bar->addSubview(m_doneButton);
    m_titleLabel = Label::create();
    m_titleLabel->setFont(Font::systemFont(15, FontWeight::Semibold));
    m_titleLabel->setTextColor(Color::black());
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setLineBreakMode(LineBreakMode::TruncateMiddle);
    m_titleLabel->accessibilityIdentifier = "PreviewTitle";
    m_bar->addSubview(m_titleLabel);
    m_counterLabel = Label::create();
    m_counterLabel->setFont(Font::systemFont(12));
    m_counterLabel->setTextColor(Color::fromWhite(0.45, 1));
    m_counterLabel->setTextAlignment(TextAlignment::Center);
    m_counterLabel->accessibilityIdentifier = "PreviewCounter";
    m_bar->addSubview(m_counterLabel);

    // When data was loaded before the view existed, only the bar has to catch up here; the pages
    // follow in viewDidLayoutSubviews, once the pager has a size.
    if (!m_reloaded)
        reloadData();
    else
        updateBar();
}

// The bar reaches up under the top safe area and its controls start below it: an inset of 47 gives
// a bar 91 points high. The pager's frame must be set before layoutPages, which reads its bounds.
void PreviewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    if (!m_pager)
        return;
    const Rect bounds = view()->bounds();
    const double top = view()->safeAreaInsets().top;
    const double barBottom = top + kBarHeight;
    m_bar->setFrame(Rect(0, 0, bounds.width(), barBottom));
    m_barSeparator->setFrame(Rect(0, barBottom - 0.5, bounds.width(), 0.5));
    m_doneButton->setFrame(Rect(8, top, 64, kBarHeight));
    // The name and the counter share the bar's middle, clear of Done on both sides.
    const double side = 80;
    const double middle = std::max(0.0, bounds.width() - 2 * side);
    // With several items the name takes 20 points above the counter; a single item's name is
    // centred in the whole bar height.
    const bool counted = numberOfPreviewItems() > 1;
    m_titleLabel->setFrame(Rect(side, top + (counted ? 4 : 0), middle, counted ? 20 : kBarHeight));
    m_counterLabel->setFrame(Rect(side, top + 24, middle, 16));
    m_pager->setFrame(Rect(0, barBottom, bounds.width(), std::max(0.0, bounds.height() - barBottom)));
    layoutPages();
}

void PreviewController::layoutPages()
{
    const Size size = m_pager->bounds().size;
    if (size.width <= 0)
        return;
    const bool widthChanged = size.width != m_pageWidth;
    m_pageWidth = size.width;
    m_pager->setContentSize({ size.width * static_cast<double>(numberOfPreviewItems()), size.height });
    for (auto& [index, page] : m_pages)
        page->setFrame(Rect(static_cast<double>(index) * size.width, 0, size.width, size.height));
    // Only on a new width: going from 375 to 800 at index 2 moves the offset from 750 to 1600.
    // Doing it on every pass would cut a swipe short, because updateBar asks for layout as soon as
    // the index changes halfway.
    if (widthChanged)
        m_pager->setContentOffset({ static_cast<double>(m_currentIndex) * size.width, 0 });
    updatePages();
}

void PreviewController::pagerDidScroll()
{
    // With no items the clamp below would get an upper bound of -1, under its lower bound, which
    // std::clamp does not allow.
    if (m_pageWidth <= 0 || m_items.empty())
        return;
    const double position = m_pager->contentOffset().x / m_pageWidth;
    // The nearest page wins: at width 375 an offset of 560 is still index 1, and 570 is index 2.
    // The clamp covers bouncing past either end.
    const int64_t index = std::clamp<int64_t>(std::llround(position), 0, numberOfPreviewItems() - 1);
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    updatePages();
    updateBar();
}

// Can be called at any time and repeatedly: pages already in the window are kept, so only missing
// ones are created and loaded. At index 5 the window is 4 to 6.
void PreviewController::updatePages()
{
    if (!m_pager || m_pageWidth <= 0)
        return;
    // Only the page on screen and its neighbours hold content.
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (std::abs(it->first - m_currentIndex) > 1) {
            it->second->unload();
            it->second->removeFromSuperview();
            // erase returns the next iterator; advancing the erased one would be invalid.
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    const Size size = m_pager->bounds().size;
    for (int64_t index = std::max<int64_t>(0, m_currentIndex - 1); index <= std::min(numberOfPreviewItems() - 1, m_currentIndex + 1); ++index) {
        if (m_pages.count(index))
            continue;
        auto page = PreviewPageView::create(m_items[static_cast<size_t>(index)], Rect(static_cast<double>(index) * size.width, 0, size.width, size.height));
        page->accessibilityIdentifier = "PreviewPage" + std::to_string(index + 1);
        m_pager->addSubview(page);
        m_pages[index] = page;
        page->load();
    }
    // Goes over every page, so the one just left is switched off as the new one is switched on.
    // Before viewDidAppear none counts as shown, though they may already be loading.
    for (auto& [index, page] : m_pages)
        page->setShown(m_onScreen && index == m_currentIndex);
}

void PreviewController::updateBar()
{
    if (!m_titleLabel)
        return;
    const int64_t count = numberOfPreviewItems();
    m_titleLabel->setText(count > 0 ? PreviewContent::nameForPath(previewItemPathAtIndex(m_currentIndex)) : std::string());
    m_counterLabel->setText(count > 1 ? counterText(m_currentIndex, count) : std::string());
    m_counterLabel->setHidden(count <= 1);
    // The name's frame depends on whether there is a counter, so a changed count needs a new
    // layout.
    if (isViewLoaded())
        view()->setNeedsLayout();
}

void PreviewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    m_onScreen = true;
    updatePages();
}

void PreviewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    m_onScreen = false;
    // Done for every disappearance, also when another screen merely covers this one; the delegate
    // hears only of a dismissal.
    for (auto& [index, page] : m_pages)
        page->setShown(false);
    // m_dismissing keeps the will call to one per dismissal and tells viewDidDisappear that a did
    // call is due.
    if (isBeingDismissed() && !m_dismissing) {
        m_dismissing = true;
        // Holds the controller until the method ends, since the delegate may drop the last other
        // reference inside the call.
        auto keep = shared_from_this();
        if (auto delegate = m_delegate.lock())
            delegate->previewControllerWillDismiss(*this);
    }
}

void PreviewController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    if (m_dismissing) {
        // Cleared before the delegate is told, so a later presentation can report its own
        // dismissal.
        m_dismissing = false;
        auto keep = shared_from_this();
        if (auto delegate = m_delegate.lock())
            delegate->previewControllerDidDismiss(*this);
    }
}

void PreviewController::didRemoveForGood()
{
    ViewController::didRemoveForGood();
    for (auto& [index, page] : m_pages) {
        page->unload();
        page->removeFromSuperview();
    }
    m_pages.clear();
}

// Only starts the dismissal. The delegate is told from the disappearance methods, so Done and a
// dismissal by the presenter take the same path.
void PreviewController::done()
{
    dismissViewController(true);
}

} // namespace tov
