// TableView's edit mode and swipe to delete: what edit mode shows in each row (delete
// controls or selection circles), the delete confirmation, and the leftward swipe that
// opens a row's delete button. Members of TableView kept in a file of their own
// because they read apart from tiling and selection; the class is declared in
// TableView.h.

#include "platform/ui/TableView.h"

#include "platform/foundation/SystemText.h"
#include "platform/ui/TableViewEditingDataSource.h"
#include "platform/ui/TableViewSwipeRelease.h"
#include "platform/ui/ViewAnimation.h"

#include <algorithm>

namespace tov {

namespace {

// Edit mode comes and goes at the pace of row updates.
constexpr double kUpdateDuration = ListUpdateAnimator<TableViewCell>::kDuration;
constexpr double kSwipeDuration = 0.25;

}

// Edit mode and swiping.

void TableView::setEditing(bool editing, bool animated)
{
    if (editing == m_editing)
        return;
    closeSwipe(false);
    m_editing = editing;
    m_selection.selected.clear();
    auto apply = [&] {
        for (const auto& [path, cell] : m_visibleCells) {
            configureCell(*cell, path, cell->frame());
            cell->layoutIfNeeded();
        }
    };
    if (animated)
        ViewAnimation::animate(kUpdateDuration, apply);
    else
        apply();
}

void TableView::accessoryButtonTapped(TableViewCell& cell)
{
    std::shared_ptr<View> keep = shared_from_this();
    auto path = indexPathForCell(cell);
    if (auto delegate = tableDelegate(); delegate && path)
        delegate->tableViewAccessoryButtonTappedForRowWithIndexPath(*this, *path);
}

void TableView::editingControlTapped(TableViewCell& cell)
{
    if (auto path = indexPathForCell(cell))
        openSwipe(*path, true);
}

void TableView::deleteConfirmed(TableViewCell& cell)
{
    std::shared_ptr<View> keep = shared_from_this();
    auto path = indexPathForCell(cell);
    if (!path)
        return;
    auto editing = std::dynamic_pointer_cast<TableViewEditingDataSource>(dataSource());
    m_swipedRow.reset();
    if (editing)
        editing->tableViewCommitEditingStyleForRowAtIndexPath(*this, TableViewCellEditingStyle::Delete, *path);
    if (auto delegate = tableDelegate())
        delegate->tableViewDidEndEditingRowAtIndexPath(*this, path);
}

void TableView::openSwipe(const IndexPath& path, bool animated)
{
    if (m_swipedRow && *m_swipedRow != path)
        closeSwipe(animated);
    auto cell = cellForRowAtIndexPath(path);
    if (!cell)
        return;
    if (!m_swipedRow)
        if (auto delegate = tableDelegate())
            delegate->tableViewWillBeginEditingRowAtIndexPath(*this, path);
    m_swipedRow = path;
    auto delegate = tableDelegate();
    cell->ensureDeleteButton()->setTitle(
        delegate ? delegate->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(*this, path) : SystemText::localized("Delete"), ControlStateNormal);
    if (animated)
        ViewAnimation::animate(kSwipeDuration, [&] { cell->setSwipeReveal(TableViewCell::kDeleteButtonWidth); });
    else
        cell->setSwipeReveal(TableViewCell::kDeleteButtonWidth);
}

void TableView::closeSwipe(bool animated)
{
    if (!m_swipedRow)
        return;
    const IndexPath path = *m_swipedRow;
    m_swipedRow.reset();
    if (auto it = m_visibleCells.find(path); it != m_visibleCells.end()) {
        auto cell = it->second;
        if (animated)
            ViewAnimation::animate(kSwipeDuration, [&] { cell->setSwipeReveal(0); });
        else
            cell->setSwipeReveal(0);
    }
    if (auto delegate = tableDelegate())
        delegate->tableViewDidEndEditingRowAtIndexPath(*this, path);
}

bool TableView::gestureRecognizerShouldBegin(GestureRecognizer& recognizer)
{
    if (&recognizer != m_swipe.get())
        return ScrollView::gestureRecognizerShouldBegin(recognizer);
    if (m_editing || !std::dynamic_pointer_cast<TableViewEditingDataSource>(dataSource()))
        return false;
    const Point t = m_swipe->translationInView(nullptr);
    if (std::abs(t.x) <= std::abs(t.y))
        return false;
    const Point now = m_swipe->locationInView(this);
    auto path = indexPathForRowAtPoint({ now.x - t.x, now.y - t.y });
    if (!path || (t.x > 0 && m_swipedRow != path))
        return false;
    auto ds = dataSource();
    if (!ds->tableViewCanEditRowAtIndexPath(*this, *path))
        return false;
    auto delegate = tableDelegate();
    const auto style = delegate ? delegate->tableViewEditingStyleForRowAtIndexPath(*this, *path) : TableViewCellEditingStyle::Delete;
    return style == TableViewCellEditingStyle::Delete;
}

void TableView::handleSwipe()
{
    std::shared_ptr<View> keep = shared_from_this();
    const GestureState state = m_swipe->state();
    const Point t = m_swipe->translationInView(nullptr);
    if (state == GestureState::Began) {
        const Point now = m_swipe->locationInView(this);
        auto path = indexPathForRowAtPoint({ now.x - t.x, now.y - t.y });
        if (!path)
            return;
        auto cell = cellForRowAtIndexPath(*path);
        m_swipeStartReveal = (m_swipedRow == path && cell) ? cell->swipeReveal() : 0;
        if (m_swipedRow != path) {
            closeSwipe(true);
            if (auto delegate = tableDelegate())
                delegate->tableViewWillBeginEditingRowAtIndexPath(*this, *path);
            m_swipedRow = path;
            auto delegate = tableDelegate();
            if (cell)
                cell->ensureDeleteButton()->setTitle(
                    delegate ? delegate->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(*this, *path) : SystemText::localized("Delete"),
                    ControlStateNormal);
        }
        m_swipe->setTranslation({}, nullptr);
        return;
    }
    if (!m_swipedRow)
        return;
    auto cell = cellForRowAtIndexPath(*m_swipedRow);
    if (!cell)
        return;
    const double width = bounds().width();
    if (state == GestureState::Changed) {
        cell->setSwipeReveal(std::clamp(m_swipeStartReveal - t.x, 0.0, width));
        return;
    }
    if (state != GestureState::Ended && state != GestureState::Cancelled)
        return;
    switch (TableViewSwipeRelease::outcome(state == GestureState::Ended, cell->swipeReveal(), m_swipe->velocityInView(nullptr).x,
        width, TableViewCell::kDeleteButtonWidth)) {
    case TableViewSwipeRelease::Outcome::Delete:
        deleteConfirmed(*cell);
        break;
    case TableViewSwipeRelease::Outcome::Open:
        openSwipe(*m_swipedRow, true);
        break;
    case TableViewSwipeRelease::Outcome::Close:
        closeSwipe(true);
        break;
    }
}

} // namespace tov
