#pragma once

// What a collection view tells and asks its delegate, besides the scroll view's
// calls: display of cells, highlighting and selection. Called on the main thread,
// outside layout except the display calls; selection calls may reload or change the
// collection view (it keeps itself alive for the call). Held weakly.

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"

namespace tov {

class CollectionView;
class CollectionViewCell;

class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual void collectionViewWillDisplayCellForItemAtIndexPath(CollectionView&, CollectionViewCell&, const IndexPath&) { }
    virtual void collectionViewDidEndDisplayingCellForItemAtIndexPath(CollectionView&, CollectionViewCell&, const IndexPath&) { }
    virtual bool collectionViewShouldHighlightItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
    virtual bool collectionViewShouldSelectItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
    virtual bool collectionViewShouldDeselectItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
    virtual void collectionViewDidSelectItemAtIndexPath(CollectionView&, const IndexPath&) { }
    virtual void collectionViewDidDeselectItemAtIndexPath(CollectionView&, const IndexPath&) { }
};

} // namespace tov
