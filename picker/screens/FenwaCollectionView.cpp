/*
 * Lets the grid take over a touch that began on a control, and leaves the decision for other views
 * to the platform's collection view.
 */
#include "picker/screens/FenwaCollectionView.h"

#include "platform/ui/Control.h"

std::shared_ptr<FenwaCollectionView> FenwaCollectionView::create(const tov::Rect& frame, std::shared_ptr<tov::CollectionViewLayout> layout)
{
    return make<FenwaCollectionView>(frame, std::move(layout));
}

FenwaCollectionView::FenwaCollectionView(std::shared_ptr<tov::CollectionViewLayout> layout)
    : CollectionView(std::move(layout))
{
}

bool FenwaCollectionView::touchesShouldCancelInContentView(tov::View* view)
{
    // Matches subclasses of Control too. A null view fails the cast and goes to the base class.
    if (dynamic_cast<tov::Control*>(view))
        return true;
    return CollectionView::touchesShouldCancelInContentView(view);
}
