/*
 * Checks how the photo grid sizes its cells, shows its empty text and keeps its place across a
 * turn. The fixture builds a fresh grid over a hundred plain cells for each test. The tests drive
 * it through layout() with a frame and a column count, then read the outcome from the collection
 * view and its layout object.
 */
#include "picker/screens/FenwaPhotoGridView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

namespace {

// A hundred plain cells, enough to scroll.
class HundredCells : public tov::CollectionViewDataSource {
public:
    int64_t collectionViewNumberOfItemsInSection(tov::CollectionView&, int64_t) override { return count; }
    std::shared_ptr<tov::CollectionViewCell> collectionViewCellForItemAtIndexPath(tov::CollectionView& view,
        const tov::IndexPath& indexPath) override
    {
        return view.dequeueReusableCellWithReuseIdentifierForIndexPath("plain", indexPath);
    }
    int64_t count { 100 };
};

class PhotoGridView : public ::testing::Test {
protected:
    void SetUp() override
    {
        tov::Screen::main().configure(tov::Screen::phone());
        grid = FenwaPhotoGridView::create({ 0, 0, 390, 700 }, cells, nullptr);
        grid->collectionView()->registerCellFactory("plain", [](const std::string& id) { return tov::CollectionViewCell::create(id); });
    }
    std::shared_ptr<HundredCells> cells = std::make_shared<HundredCells>();
    std::unique_ptr<FenwaPhotoGridView> grid;
};

TEST_F(PhotoGridView, CellsAreSquareInTheColumnCountWithFivePointsAroundAndBetween)
{
    struct Case {
        int64_t columns;
        double width;
        double side;
    };
    // Three columns leave four gaps of 5 points, so a side is (390 - 20) / 3 = 123.33; four
    // columns leave five gaps, (390 - 25) / 4 = 91.25. A count of zero is laid out as one column,
    // 390 - 10 = 380.
    const Case cases[] = { { 3, 390, (390 - 20) / 3.0 }, { 4, 390, (390 - 25) / 4.0 }, { 0, 390, 390 - 10 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        grid->layout({ 0, 90, c.width, 600 }, c.columns);
        EXPECT_EQ(grid->collectionView()->frame(), tov::Rect(0, 90, c.width, 600));
        EXPECT_DOUBLE_EQ(grid->layout()->itemSize.width, c.side);
        EXPECT_DOUBLE_EQ(grid->layout()->itemSize.height, c.side);
        EXPECT_EQ(grid->layout()->minimumLineSpacing, FenwaPhotoGridView::kSpacing);
    }
}

TEST_F(PhotoGridView, TheNoDataTextFillsTheGridUntilItemsCome)
{
    grid->setShowsNoData(true);
    grid->layout({ 0, 0, 390, 600 }, 3);
    auto label = grid->noDataLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "No Photos or Videos");
    EXPECT_EQ(label->frame(), grid->collectionView()->bounds());
    grid->setShowsNoData(true);
    EXPECT_EQ(grid->noDataLabel(), label) << "shown once";
    grid->setShowsNoData(false);
    EXPECT_EQ(grid->noDataLabel(), nullptr);
    // The test's own pointer keeps the label alive, so this can tell a label taken out of its
    // parent from one the grid merely forgot.
    EXPECT_EQ(label->superview(), nullptr);
}

TEST_F(PhotoGridView, ATurnKeepsTheFirstVisibleRowNotThePointOffset)
{
    grid->layout({ 0, 0, 390, 600 }, 3);
    grid->collectionView()->layoutIfNeeded();
    const double portraitRow = grid->layout()->itemSize.height + FenwaPhotoGridView::kSpacing;
    grid->collectionView()->setContentOffset({ 0, 6 * portraitRow });
    // Must run while the portrait layout still holds. Six portrait rows are 6 * 128.33 = 770
    // points; read against landscape rows of 279.67 points, that offset would fall in row 2, not
    // row 6.
    grid->rememberFirstRow();

    // Landscape: wider cells, so the same row lies further down.
    grid->layout({ 0, 0, 844, 300 }, 3);
    const double landscapeRow = grid->layout()->itemSize.height + FenwaPhotoGridView::kSpacing;
    EXPECT_NEAR(grid->collectionView()->contentOffset().y, 6 * landscapeRow, 0.001);
}

}
