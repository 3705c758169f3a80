/*
 * Stacks a cell's background, selected background and content view, and shows the selected
 * background while the cell is selected or highlighted. Both states pass through
 * updateSelectedBackground(), and layoutSubviews() stretches all three views over the bounds.
 */
#include "platform/ui/CollectionViewCell.h"

namespace tov {

std::shared_ptr<CollectionViewCell> CollectionViewCell::create(const std::string& reuseIdentifier)
{
    return make<CollectionViewCell>({}, reuseIdentifier);
}

CollectionViewCell::CollectionViewCell(const std::string& reuseIdentifier)
    : CollectionReusableView(reuseIdentifier)
    , m_contentView(View::create())
{
    addSubview(m_contentView);
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    // Index 0 puts it beneath the selected background too, whichever of the two is set first.
    if (m_backgroundView)
        insertSubview(m_backgroundView, 0);
    setNeedsLayout();
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = std::move(view);
    // Placed directly under the content, so it covers the plain background but not the item.
    if (m_selectedBackgroundView)
        insertSubviewBelow(m_selectedBackgroundView, m_contentView.get());
    // The new view has to take on the present state, as the cell may already be selected.
    updateSelectedBackground();
    setNeedsLayout();
}

void CollectionViewCell::setSelected(bool selected)
{
    m_selected = selected;
    updateSelectedBackground();
}

void CollectionViewCell::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    updateSelectedBackground();
}

void CollectionViewCell::updateSelectedBackground()
{
    // Either state is enough, so ending a highlight does not hide the background of a selected
    // cell.
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setHidden(!(m_selected || m_highlighted));
}

void CollectionViewCell::prepareForReuse()
{
    // Uses the virtual setters, so a subclass that overrides them resets its own look as well.
    setSelected(false);
    setHighlighted(false);
}

void CollectionViewCell::layoutSubviews()
{
    const Rect b = bounds();
    m_contentView->setFrame(b);
    if (m_backgroundView)
        m_backgroundView->setFrame(b);
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setFrame(b);
    View::layoutSubviews();
}

std::string CollectionViewCell::debugDetails() const
{
    return CollectionReusableView::debugDetails() + (m_selected ? " selected" : "");
}

} // namespace tov
