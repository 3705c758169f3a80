#pragma once

// The photo grid's scrolling view: a FenwaCollectionView of square cells in the
// grid's column count, 5 points around and between them, and "No Photos or Videos"
// in its middle while an album without a camera cell shows nothing. Across a turn of
// the device it keeps the first visible row, not the point offset, since the cells
// change size. Main thread only; the grid owns it and is its data source and delegate.

#include "picker/screens/FenwaCollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <memory>

class FenwaPhotoGridView {
public:
    // Margins and spacing around and between cells.
    static constexpr double kSpacing = 5;

    static std::unique_ptr<FenwaPhotoGridView> create(const tov::Rect& bounds, const std::shared_ptr<tov::CollectionViewDataSource>& dataSource,
        const std::shared_ptr<tov::CollectionViewDelegate>& delegate);

    void setShowsNoData(bool shows);
    // Places the grid at frame with columns square cells across (at least one).
    void layout(const tov::Rect& frame, int64_t columns);
    // Notes the first visible row, which the next layout scrolls back to.
    void rememberFirstRow();

    const std::shared_ptr<FenwaCollectionView>& collectionView() const { return m_collectionView; }
    const std::shared_ptr<tov::CollectionViewFlowLayout>& layout() const { return m_layout; }
    const std::shared_ptr<tov::Label>& noDataLabel() const { return m_noDataLabel; }

private:
    FenwaPhotoGridView() = default;

    std::shared_ptr<FenwaCollectionView> m_collectionView;
    std::shared_ptr<tov::CollectionViewFlowLayout> m_layout;
    std::shared_ptr<tov::Label> m_noDataLabel;
    double m_firstRow { 0 };
};
