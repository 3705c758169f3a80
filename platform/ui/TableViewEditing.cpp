// TableView's edit mode and swipe to delete: what edit mode shows in each row, and
// the table's swipe gesture and cell buttons handed to its swipe state. Members of
// TableView kept in a file of their own because they read apart from tiling and
// selection; the class is declared in TableView.h.

#include "platform/ui/TableView.h"

#include "platform/ui/TableViewEditingDataSource.h"
#include "platform/ui/ViewAnimation.h"

namespace tov {

void TableView::setEditing(bool editing, bool animated)
{
    if (editing == m_editing)
        return;
    m_swipeToDelete.close(false);
    m_editing = editing;
    m_selection.selected.clear();
    auto apply = [&] {
        for (const auto& [path, cell] : m_cells.shown()) {
            configureCell(*cell, path, cell->frame());
            cell->layoutIfNeeded();
        }
    };
    // Edit mode comes and goes at the pace of row updates.
    if (animated)
        ViewAnimation::animate(TableViewBatchUpdates::kDuration, apply);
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
    std::shared_ptr<View> keep = shared_from_this();
    if (auto path = indexPathForCell(cell))
        m_swipeToDelete.open(*path, true);
}

void TableView::deleteConfirmed(TableViewCell& cell)
{
    std::shared_ptr<View> keep = shared_from_this();
    if (auto path = indexPathForCell(cell))
        m_swipeToDelete.confirmDelete(*path);
}

// Where a swipe began: the finger has already moved by its translation.
std::optional<IndexPath> TableView::swipeStartRow()
{
    const Point t = m_swipe->translationInView(nullptr);
    const Point now = m_swipe->locationInView(this);
    return indexPathForRowAtPoint({ now.x - t.x, now.y - t.y });
}

bool TableView::gestureRecognizerShouldBegin(GestureRecognizer& recognizer)
{
    if (&recognizer != m_swipe.get())
        return ScrollView::gestureRecognizerShouldBegin(recognizer);
    if (m_editing || !std::dynamic_pointer_cast<TableViewEditingDataSource>(dataSource()))
        return false;
    return m_swipeToDelete.mayBegin(m_swipe->translationInView(nullptr), swipeStartRow());
}

void TableView::handleSwipe()
{
    std::shared_ptr<View> keep = shared_from_this();
    switch (m_swipe->state()) {
    case GestureState::Began:
        if (auto path = swipeStartRow()) {
            m_swipeToDelete.began(*path);
            m_swipe->setTranslation({}, nullptr);
        }
        break;
    case GestureState::Changed:
        m_swipeToDelete.moved(m_swipe->translationInView(nullptr).x, bounds().width());
        break;
    case GestureState::Ended:
    case GestureState::Cancelled:
        m_swipeToDelete.released(m_swipe->state() == GestureState::Ended, m_swipe->velocityInView(nullptr).x, bounds().width());
        break;
    default:
        break;
    }
}

} // namespace tov
