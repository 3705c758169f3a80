/*
 * Keeps the title buttons, the underline and the scroll offset in step with one selected page
 * index. viewDidLoad builds the views and calls reloadData, which rebuilds the titles and loads
 * the selected page; ensurePage loads the others when they are first selected. Title taps,
 * finished swipes and calls from code meet in selectPage, which sends the appearance calls,
 * restyles the titles, scrolls and tells the delegate. Each layout pass places the bar and the
 * pages again from the same index.
 */
#include "platform/ui/PagedTitleViewController.h"

#include "platform/foundation/MainThread.h"
#include "platform/ui/ViewAnimation.h"

#include <algorithm>
#include <cmath>

namespace tov {

namespace {

// The underline slides to a newly selected title in this time.
constexpr double kUnderlineSlideSeconds = 0.25;

}

std::shared_ptr<PagedTitleViewController> PagedTitleViewController::create()
{
    // Shared ownership is needed from the start: viewDidLoad and buildTitles call
    // shared_from_this.
    return std::shared_ptr<PagedTitleViewController>(new PagedTitleViewController());
}

void PagedTitleViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    m_titleBar = View::create();
    m_underline = View::create();
    m_pageScrollView = ScrollView::create();
    m_pageScrollView->pagingEnabled = true;
    m_pageScrollView->bounces = false;
    m_pageScrollView->showsHorizontalScrollIndicator = false;
    m_pageScrollView->setDelegate(std::static_pointer_cast<PagedTitleViewController>(shared_from_this()));
    view()->addSubview(m_pageScrollView);
    view()->addSubview(m_titleBar);
    m_titleBar->addSubview(m_underline);
    reloadData();
}

void PagedTitleViewController::reloadData()
{
    TOV_ASSERT_MAIN_THREAD("PagedTitleViewController::reloadData");
    // Before the view loads there is no bar to put titles in; viewDidLoad calls here again once
    // there is.
    if (!isViewLoaded())
        return;
    buildTitles();
    const auto count = static_cast<int64_t>(m_titleButtons.size());
    // Pages already loaded keep their index and are not asked for again; new slots start null. The
    // selection is then clamped, so page 4 becomes 2 when 3 pages are left.
    m_pages.resize(static_cast<size_t>(count));
    m_selectedPage = count == 0 ? 0 : std::clamp<int64_t>(m_selectedPage, 0, count - 1);
    if (count > 0)
        ensurePage(m_selectedPage);
    view()->setNeedsLayout();
}

void PagedTitleViewController::buildTitles()
{
    // The bar holds the buttons too, so clearing the vector alone would leave the old titles on
    // screen.
    for (const auto& button : m_titleButtons)
        button->removeFromSuperview();
    m_titleButtons.clear();
    auto source = m_dataSource.lock();
    if (!source)
        return;
    const int64_t count = source->numberOfPagesInPagedTitleViewController(*this);
    // The container holds the buttons and they hold their actions, so a strong capture would be a
    // cycle that keeps the container alive.
    std::weak_ptr<PagedTitleViewController> weak = std::static_pointer_cast<PagedTitleViewController>(shared_from_this());
    for (int64_t page = 0; page < count; ++page) {
        auto button = Button::buttonWithType(ButtonType::Custom);
        button->setTitle(source->pagedTitleViewControllerTitleForPage(*this, page), ControlStateNormal);
        button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        button->addAction(
            [weak, page](Control&) {
                if (auto container = weak.lock())
                    container->selectPage(page, true);
            },
            ControlEventTouchUpInside);
        m_titleBar->addSubview(button);
        m_titleButtons.push_back(button);
    }
    applyTitleLook();
}

// Reads style afresh, so changed fonts or colours show after the next reload or change of page.
void PagedTitleViewController::applyTitleLook()
{
    for (size_t i = 0; i < m_titleButtons.size(); ++i) {
        const bool selected = static_cast<int64_t>(i) == m_selectedPage;
        auto& button = *m_titleButtons[i];
        button.titleLabel()->setFont(selected ? style.selectedTitleFont : style.titleFont);
        button.setTitleColor(selected ? style.selectedTitleColor : style.titleColor, ControlStateNormal);
    }
    m_underline->setBackgroundColor(style.underlineColor);
}

void PagedTitleViewController::ensurePage(int64_t page)
{
    auto& slot = m_pages[static_cast<size_t>(page)];
    if (slot)
        return;
    auto source = m_dataSource.lock();
    if (!source)
        return;
    slot = source->pagedTitleViewControllerViewControllerForPage(*this, page);
    // A null answer leaves the slot empty, and the data source is asked again the next time
    // ensurePage runs for this page.
    if (!slot)
        return;
    // Containment order: the child is added before its view goes in and told of the move
    // afterwards. layoutPages comes last because it is what gives the new view its frame.
    addChildViewController(slot);
    m_pageScrollView->addSubview(slot->view());
    slot->didMoveToParentViewController(this);
    layoutPages();
}

std::shared_ptr<ViewController> PagedTitleViewController::loadedPage(int64_t page) const
{
    if (page < 0 || page >= static_cast<int64_t>(m_pages.size()))
        return nullptr;
    return m_pages[static_cast<size_t>(page)];
}

std::vector<std::shared_ptr<ViewController>> PagedTitleViewController::visibleChildViewControllers() const
{
    auto page = loadedPage(m_selectedPage);
    if (page && page->isViewLoaded())
        return { page };
    return {};
}

void PagedTitleViewController::selectPage(int64_t page, bool animated)
{
    TOV_ASSERT_MAIN_THREAD("PagedTitleViewController::selectPage");
    if (page < 0 || page >= static_cast<int64_t>(m_pages.size()))
        return;
    // Selecting the current page again skips the appearance calls and restyling, but still sets
    // the offset and tells the delegate.
    if (page != m_selectedPage) {
        auto previous = loadedPage(m_selectedPage);
        // While the container is off screen, the pages get no appearance calls from here. On
        // screen, begin and end follow each other at once, so an animated change does not hold
        // back the end call until the slide is over.
        const bool onScreen = appearanceState() == AppearanceState::Appeared || appearanceState() == AppearanceState::Appearing;
        // Set before ensurePage, whose layoutPages call takes the scroll offset from this index
        // and would otherwise put it at the previous page.
        m_selectedPage = page;
        ensurePage(page);
        auto next = loadedPage(page);
        if (onScreen) {
            if (previous) {
                previous->beginAppearanceTransition(false, animated);
                previous->endAppearanceTransition();
            }
            if (next) {
                next->beginAppearanceTransition(true, animated);
                next->endAppearanceTransition();
            }
        }
        applyTitleLook();
        layoutBar(animated);
    }
    const double width = view()->bounds().width();
    m_pageScrollView->setContentOffset({ static_cast<double>(page) * width, 0 }, animated);
    if (auto receiver = m_delegate.lock())
        receiver->pagedTitleViewControllerDidSelectPage(*this, page);
}

void PagedTitleViewController::scrollViewDidEndDecelerating(ScrollView& scrollView)
{
    const double width = view()->bounds().width();
    if (width <= 0)
        return;
    // Rounds to the nearest page, as an offset may fall just short: 799.6 at width 400 is 1.999,
    // which gives page 2 where truncation would give 1.
    selectPage(static_cast<int64_t>(std::lround(scrollView.contentOffset().x / width)), false);
}

void PagedTitleViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    layoutBar(false);
    layoutPages();
}

void PagedTitleViewController::layoutBar(bool animated)
{
    const Rect bounds = view()->bounds();
    m_titleBar->setFrame({ 0, 0, bounds.width(), style.barHeight });
    const auto count = static_cast<double>(m_titleButtons.size());
    // Without titles the cell width would divide by zero.
    if (count == 0)
        return;
    const double cell = bounds.width() / count;
    // A title never gets wider than its cell. With the default half share in 390 points, 3 titles
    // have cells of 130 and fill them (195 is cut to 130), while a single title is 195 wide and
    // starts at 97.5.
    const double titleWidth = std::min(cell, bounds.width() * style.titleWidthFraction);
    for (size_t i = 0; i < m_titleButtons.size(); ++i)
        m_titleButtons[i]->setFrame({ cell * static_cast<double>(i) + (cell - titleWidth) / 2, 0, titleWidth, style.barHeight });
    const double underlineWidth = std::min(cell, bounds.width() * style.underlineWidthFraction);
    // Centred in the selected cell and flush with the bar's lower edge: by default y is 46 - 2 =
    // 44.
    const Rect underline { cell * static_cast<double>(m_selectedPage) + (cell - underlineWidth) / 2, style.barHeight - style.underlineHeight,
        underlineWidth, style.underlineHeight };
    if (animated)
        ViewAnimation::animate(kUnderlineSlideSeconds, [this, underline] { m_underline->setFrame(underline); });
    else
        m_underline->setFrame(underline);
}

void PagedTitleViewController::layoutPages()
{
    const Rect bounds = view()->bounds();
    // A view shorter than the bar gives pages of height 0, not a negative one.
    const double height = std::max(0.0, bounds.height() - style.barHeight);
    m_pageScrollView->setFrame({ 0, style.barHeight, bounds.width(), height });
    m_pageScrollView->setContentSize({ bounds.width() * static_cast<double>(m_pages.size()), height });
    for (size_t i = 0; i < m_pages.size(); ++i) {
        // view() is asked only of pages whose view is loaded, so a layout pass does not load one.
        if (m_pages[i] && m_pages[i]->isViewLoaded())
            m_pages[i]->view()->setFrame({ bounds.width() * static_cast<double>(i), 0, bounds.width(), height });
    }
    // A swipe in progress owns the offset.
    if (!m_pageScrollView->isDragging() && !m_pageScrollView->isDecelerating())
        m_pageScrollView->setContentOffset({ static_cast<double>(m_selectedPage) * bounds.width(), 0 });
}

}
