#pragma once

// The photo grid's collection view. One change from the platform's: a drag that
// starts on a control (a cell's select button) still scrolls the grid, because
// touches in controls may always be cancelled. Main thread only; the grid holds it.

#include "platform/ui/CollectionView.h"

#include <memory>

class FenwaCollectionView : public tov::CollectionView {
public:
    static std::shared_ptr<FenwaCollectionView> create(const tov::Rect& frame, std::shared_ptr<tov::CollectionViewLayout> layout);
    std::string className() const override { return "FenwaCollectionView"; }

    bool touchesShouldCancelInContentView(tov::View* view) override;

protected:
    friend class tov::View;
    explicit FenwaCollectionView(std::shared_ptr<tov::CollectionViewLayout> layout);
};
