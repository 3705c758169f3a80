/*
 * Builds the collection view with its flow layout, sizes the cells from the frame's width and
 * column count, and shows or removes the no-data label. The scroll position is kept as a row
 * number shared by two methods: rememberFirstRow derives it from the current cell size, and layout
 * turns it back into an offset with the new one. Call rememberFirstRow before the layout that
 * changes the size.
 */
#include "picker/screens/FenwaPhotoGridView.h"

#include "picker/screens/FenwaPhotoGridDataSource.h"
#include "picker/service/NSBundleFenwaImagePicker.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/SystemColor.h"

#include <algorithm>

namespace {

// The no-data text's grey.
constexpr double kNoDataGrey = 0.59765625;

}

std::unique_ptr<FenwaPhotoGridView> FenwaPhotoGridView::create(const tov::Rect& bounds,
    const std::shared_ptr<tov::CollectionViewDataSource>& dataSource, const std::shared_ptr<tov::CollectionViewDelegate>& delegate)
{
    TOV_ASSERT_MAIN_THREAD("FenwaPhotoGridView::create");
    std::unique_ptr<FenwaPhotoGridView> grid(new FenwaPhotoGridView());
    grid->m_layout = tov::CollectionViewFlowLayout::create();
    auto view = FenwaCollectionView::create(bounds, grid->m_layout);
    view->accessibilityIdentifier = "picker.grid";
    view->setBackgroundColor(tov::SystemColor::tertiarySystemBackground());
    view->contentInsetAdjustmentBehavior = tov::ScrollViewContentInsetAdjustment::Never;
    view->setDataSource(dataSource);
    view->setDelegate(delegate);
    view->alwaysBounceHorizontal = false;
    view->setContentInset({ kSpacing, kSpacing, kSpacing, kSpacing });
    FenwaPhotoGridDataSource::registerCells(*view);
    grid->m_collectionView = std::move(view);
    return grid;
}

void FenwaPhotoGridView::setShowsNoData(bool shows)
{
    if (!shows) {
        if (m_noDataLabel)
            m_noDataLabel->removeFromSuperview();
        // Dropping the pointer as well lets the next call with true build a new label.
        m_noDataLabel = nullptr;
        return;
    }
    // A repeated true keeps the label already there instead of stacking a second one.
    if (m_noDataLabel)
        return;
    m_noDataLabel = tov::Label::create(m_collectionView->bounds());
    m_noDataLabel->setTextAlignment(tov::TextAlignment::Center);
    m_noDataLabel->setText(FenwaImagePicker::fenwa_localizedStringForKey("No Photos or Videos"));
    m_noDataLabel->setTextColor(tov::Color(kNoDataGrey, kNoDataGrey, kNoDataGrey));
    m_noDataLabel->setFont(tov::Font::boldSystemFont(20));
    m_noDataLabel->accessibilityIdentifier = "picker.noData";
    m_collectionView->addSubview(m_noDataLabel);
}

void FenwaPhotoGridView::layout(const tov::Rect& frame, int64_t columnNumber)
{
    m_collectionView->setFrame(frame);
    if (m_noDataLabel)
        m_noDataLabel->setFrame(m_collectionView->bounds());
    const double columns = static_cast<double>(std::max<int64_t>(1, columnNumber));
    // Columns need one gap more than their number, counting both margins: 375 points and 4 columns
    // give (375 - 25) / 4 = 87.5.
    const double side = (frame.width() - (columns + 1) * kSpacing) / columns;
    m_layout->itemSize = { side, side };
    m_layout->minimumInteritemSpacing = kSpacing;
    m_layout->minimumLineSpacing = kSpacing;
    // With a side of 87.5, row 10 lies at 10 * 92.5 = 925.
    if (m_firstRow > 0)
        m_collectionView->setContentOffset({ 0, m_firstRow * (side + kSpacing) });
}

void FenwaPhotoGridView::rememberFirstRow()
{
    // The row may be fractional, which keeps a partly scrolled cell in place. At the very top the
    // inset can make the offset negative, and layout then leaves the scroll position alone.
    const double row = m_layout->itemSize.height + m_layout->minimumLineSpacing;
    if (row > 0)
        m_firstRow = m_collectionView->contentOffset().y / row;
}
