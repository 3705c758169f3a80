/*
 * Builds one button per option inside a scroll view and moves a single indicator view among them.
 * reloadData creates the cells, layoutSubviews places them, and the indicator's frame is always
 * derived from the chosen cell's frame. Taps and code both go through setSelectedIndex, which
 * updates the look at once and queues a delayed report. A generation counter ties each queued
 * report to its choice, so outdated ones are dropped when they fire.
 */
#include "platform/ui/HorizontalSelectionView.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewAnimation.h"

#include <algorithm>

namespace tov {

std::shared_ptr<HorizontalSelectionView> HorizontalSelectionView::create(const Rect& frame)
{
    return make<HorizontalSelectionView>(frame);
}

HorizontalSelectionView::HorizontalSelectionView()
    : m_scrollView(ScrollView::create())
    , m_indicator(View::create())
{
    m_scrollView->showsHorizontalScrollIndicator = false;
    m_indicator->setHidden(true);
    // The indicator must not take touches meant for the cells. It is added before any cell exists,
    // which keeps it behind the titles.
    m_indicator->userInteractionEnabled = false;
    m_scrollView->addSubview(m_indicator);
    addSubview(m_scrollView);
}

void HorizontalSelectionView::setCellStyle(const CellStyle& style)
{
    m_style = style;
    for (const auto& cell : m_cells)
        cell->titleLabel()->setFont(m_style.font);
    m_indicator->setBackgroundColor(m_style.tintColor);
    applyCellColors();
    setNeedsLayout();
}

void HorizontalSelectionView::setCellGap(double gap)
{
    m_cellGap = std::max(0.0, gap);
    setNeedsLayout();
}

// Replaces every cell, treating a missing data source or a negative count as no items. It uses
// shared_from_this, so the view must already be owned by a shared_ptr.
void HorizontalSelectionView::reloadData()
{
    TOV_ASSERT_MAIN_THREAD("HorizontalSelectionView::reloadData");
    for (const auto& cell : m_cells)
        cell->removeFromSuperview();
    m_cells.clear();
    auto source = m_dataSource.lock();
    const int64_t count = source ? std::max<int64_t>(0, source->numberOfItemsInHorizontalSelectionView(*this)) : 0;
    // The strip owns its cells and the cells own their actions; a strong pointer in the action
    // would form a cycle and keep the strip alive.
    std::weak_ptr<HorizontalSelectionView> weak = std::static_pointer_cast<HorizontalSelectionView>(shared_from_this());
    for (int64_t index = 0; index < count; ++index) {
        auto cell = Button::buttonWithType(ButtonType::Custom);
        cell->setTitle(source->horizontalSelectionViewTitleForItemAtIndex(*this, index).value_or(""), ControlStateNormal);
        cell->titleLabel()->setFont(m_style.font);
        cell->addAction(
            [weak, index](Control&) {
                if (auto strip = weak.lock())
                    strip->cellTapped(index);
            },
            ControlEventTouchUpInside);
        m_scrollView->addSubview(cell);
        m_cells.push_back(cell);
    }
    // With option 2 chosen, a reload to three items keeps it and a reload to two clears it. No
    // selection is -1 and never gets in here.
    if (m_selectedIndex >= count)
        clearSelection();
    applyCellColors();
    setNeedsLayout();
}

std::shared_ptr<Button> HorizontalSelectionView::cellAtIndex(int64_t index) const
{
    return index >= 0 && index < numberOfItems() ? m_cells[static_cast<size_t>(index)] : nullptr;
}

void HorizontalSelectionView::cellTapped(int64_t index)
{
    setSelectedIndex(index, true);
}

// Choosing the option that is already chosen counts as a new choice and is reported again.
void HorizontalSelectionView::setSelectedIndex(int64_t index, bool animated)
{
    TOV_ASSERT_MAIN_THREAD("HorizontalSelectionView::setSelectedIndex");
    if (index < 0 || index >= numberOfItems())
        return;
    // Read before the indicator is shown: a hidden one has no meaningful place to slide from, so
    // it is put at the target directly.
    const bool wasHidden = m_indicator->isHidden();
    m_selectedIndex = index;
    applyCellColors();
    const Rect target = indicatorFrameForIndex(index);
    m_indicator->setHidden(false);
    if (animated && !wasHidden)
        ViewAnimation::animate(kSelectionAnimationDuration, [this, target] { m_indicator->setFrame(target); });
    else
        m_indicator->setFrame(target);
    // The report waits for the slide whether or not it is drawn, so a choice made by
    // code reaches the delegate the same way a tap does.
    const uint64_t generation = ++m_selectionGeneration;
    std::weak_ptr<HorizontalSelectionView> weak = std::static_pointer_cast<HorizontalSelectionView>(shared_from_this());
    DispatchQueue::main()->after(kSelectionAnimationDuration, [weak, generation] {
        if (auto strip = weak.lock())
            strip->reportSelection(generation);
    });
}

// Example from a new strip: option 1 is chosen at 0 s (generation 1) and option 3 at 0.1 s
// (generation 2). The first report fires at about 0.3 s, finds 2 and stops; the second reports
// option 3.
void HorizontalSelectionView::reportSelection(uint64_t generation)
{
    if (generation != m_selectionGeneration || m_selectedIndex == kNoSelection)
        return;
    if (auto delegate = m_delegate.lock())
        delegate->horizontalSelectionViewDidSelectItemAtIndex(*this, m_selectedIndex);
}

void HorizontalSelectionView::clearSelection()
{
    m_selectedIndex = kNoSelection;
    // Makes a queued report outdated even if another option is chosen before it fires.
    ++m_selectionGeneration;
    m_indicator->setHidden(true);
    applyCellColors();
}

// Run after each change of cells, style or selection. alternateTextColor is a plain field, so a
// new value shows only the next time this runs.
void HorizontalSelectionView::applyCellColors()
{
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const bool chosen = static_cast<int64_t>(i) == m_selectedIndex;
        Color color = chosen ? m_style.textColor : m_style.alternateTextColor;
        if (m_selectedIndex == kNoSelection && alternateTextColor)
            color = *alternateTextColor;
        m_cells[i]->setTitleColor(color, ControlStateNormal);
        m_cells[i]->titleLabel()->setFont(chosen ? m_style.selectedFont : m_style.font);
    }
}

Rect HorizontalSelectionView::indicatorFrameForIndex(int64_t index) const
{
    auto cell = cellAtIndex(index);
    if (!cell)
        return {};
    const Rect frame = cell->frame();
    if (m_style.rounded)
        return frame;
    // A bar along the cell's bottom edge: a cell at x 30, 60 wide and 40 high, with colorHeight 2,
    // gives (30, 38, 60, 2).
    return { frame.minX(), frame.maxY() - m_style.colorHeight, frame.width(), m_style.colorHeight };
}

void HorizontalSelectionView::layoutSubviews()
{
    View::layoutSubviews();
    const Rect b = bounds();
    m_scrollView->setFrame(b);
    double x = 0;
    for (const auto& cell : m_cells) {
        // Titles 40 and 60 wide with a gap of 20 give cells at x 0 (60 wide) and x 80 (80 wide). x
        // ends at 180, and taking off the trailing gap leaves a content width of 160.
        const double width = cell->titleLabel()->sizeThatFits({}).width + 2 * kCellPadding;
        cell->setFrame({ x, 0, width, b.height() });
        x += width + m_cellGap;
    }
    m_scrollView->setContentSize({ std::max(0.0, x - m_cellGap), b.height() });
    m_indicator->setBackgroundColor(m_style.tintColor);
    m_indicator->layer()->setCornerRadius(m_style.rounded ? b.height() / 2 : 0);
    // Comes after the loop because the indicator copies its position from the cell frames just
    // set; this also corrects a frame taken before the cells were laid out.
    if (m_selectedIndex != kNoSelection)
        m_indicator->setFrame(indicatorFrameForIndex(m_selectedIndex));
}

} // namespace tov
