/*
 * Drives a collection view with a flow layout through drawing, scrolling, selection, batch updates
 * and paging. One object is both data source and delegate: it hands out a coloured cell for each
 * item and counts or logs what the view reports back. Since an item is known by its colour, a
 * screenshot or a moved cell shows which item is where. Tests run the driver's clock forward
 * before they look at anything that is animated or done on a later turn of the loop.
 */
#include "platform/ui/CollectionView.h"

#include "platform/ui/CollectionViewDelegateFlowLayout.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

// Items with a colour each; counts display calls and selections.
class Grid : public CollectionViewDataSource, public CollectionViewDelegateFlowLayout {
public:
    // The view learns of changes here only when told, so a test that edits the items also reports
    // the edit or reloads.
    std::vector<std::vector<Color>> sections;
    std::vector<std::string> log;
    // Cells shown less cells ended should equal the cells now on screen.
    int displayed { 0 };
    int ended { 0 };
    // While empty, the delegate gives no size and the layout's own itemSize holds.
    std::optional<Size> itemSize;

    int64_t numberOfSectionsInCollectionView(CollectionView&) override { return static_cast<int64_t>(sections.size()); }
    int64_t collectionViewNumberOfItemsInSection(CollectionView&, int64_t s) override
    {
        return static_cast<int64_t>(sections[static_cast<size_t>(s)].size());
    }
    std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView& cv, const IndexPath& path) override
    {
        auto cell = cv.dequeueReusableCellWithReuseIdentifierForIndexPath("item", path);
        // The colour is set on every request, because a reused cell still has that of the item it
        // showed before.
        cell->contentView()->setBackgroundColor(sections[static_cast<size_t>(path.section)][static_cast<size_t>(path.row)]);
        return cell;
    }
    void collectionViewWillDisplayCellForItemAtIndexPath(CollectionView&, CollectionViewCell&, const IndexPath&) override { ++displayed; }
    void collectionViewDidEndDisplayingCellForItemAtIndexPath(CollectionView&, CollectionViewCell&, const IndexPath&) override { ++ended; }
    void collectionViewDidSelectItemAtIndexPath(CollectionView&, const IndexPath& p) override { log.push_back("select " + p.toString()); }
    void collectionViewDidDeselectItemAtIndexPath(CollectionView&, const IndexPath& p) override { log.push_back("deselect " + p.toString()); }
    std::optional<Size> collectionViewLayoutSizeForItemAtIndexPath(CollectionView&, CollectionViewLayout&, const IndexPath&) override
    {
        return itemSize;
    }
};

// Six colours that survive 8-bit rendering exactly.
Color colourOf(int i)
{
    // Hues 60 degrees apart at full strength have channels of only 0 or 1; item 1 is yellow.
    // Colours repeat after six, so item 7 looks like item 1.
    return Color::fromHSB(static_cast<double>(i % 6) / 6, 1, 1);
}

std::vector<Color> colours(int count)
{
    std::vector<Color> out;
    for (int i = 0; i < count; ++i)
        out.push_back(colourOf(i));
    return out;
}

// The picker's grid: three columns of squares, 5 points apart and 5 from the edges.
struct PhotoGrid {
    UITestDriver driver { Window::create(Rect(0, 0, 320, 480)) };
    std::shared_ptr<CollectionViewFlowLayout> layout = CollectionViewFlowLayout::create();
    std::shared_ptr<CollectionView> grid;
    std::shared_ptr<Grid> model = std::make_shared<Grid>();

    explicit PhotoGrid(int items)
    {
        // Four gaps of 5 are two edges and two spaces between columns: (320 - 20) / 3 = 100.
        const double side = (320 - 4 * 5) / 3.0;
        layout->itemSize = { side, side };
        layout->minimumInteritemSpacing = 5;
        layout->minimumLineSpacing = 5;
        grid = CollectionView::create(Rect(0, 0, 320, 480), layout);
        grid->setBackgroundColor(Color::white());
        grid->setContentInset({ 5, 5, 5, 5 });
        // The cell class is registered under the name the model dequeues, before the data source
        // is set and cells can be asked for.
        grid->registerCellClass<CollectionViewCell>("item");
        model->sections = { colours(items) };
        grid->setDataSource(model);
        grid->setDelegate(model);
        driver.window().addSubview(grid);
        // Lets the first layout finish, so each test starts with its cells in place.
        driver.runUntilIdle();
    }
    Point windowPointOfItem(const IndexPath& path)
    {
        // The frame comes from the layout, in the scrolled content's coordinates; the conversion
        // takes the scroll position into account and gives a point that can be tapped.
        const Rect r = grid->layoutAttributesForItemAtIndexPath(path)->frame;
        return grid->convertPointToView(r.center(), &driver.window());
    }
};

}

TEST(CollectionView, PhotoGridScreenshotShowsColouredSquaresInThreeColumns)
{
    PhotoGrid f(30);
    // With an inset of 5, this offset is the resting place at the top left, which puts item 0 at
    // 5, 5 in the window.
    f.grid->setContentOffset({ -5, -5 });
    auto shotOr = f.driver.screenshot(1);
    ASSERT_FALSE(shotOr.isError());
    const Snapshot& shot = *shotOr.value();
    // Item i sits at column i % 3, row i / 3, each 100 points with 5-point gaps.
    for (int i : { 0, 1, 2, 3, 7, 11 }) {
        SCOPED_TRACE(i);
        // Item 7 is in column 1 and row 2, so its middle is at x 5 + 105 + 50 = 160 and y 5 + 210
        // + 50 = 265.
        const double x = 5 + (i % 3) * 105 + 50, y = 5 + (i / 3) * 105 + 50;
        EXPECT_EQ(shot.colorAt({ x, y }), colourOf(i));
    }
    EXPECT_EQ(shot.colorAt({ 107, 50 }), Color::white()) << "the gap between columns";
    EXPECT_EQ(shot.colorAt({ 50, 107 }), Color::white()) << "the gap between rows";
    EXPECT_EQ(shot.colorAt({ 2, 2 }), Color::white()) << "the inset";
    // The inset is not part of the content: three columns and two gaps make 310, ten rows and nine
    // gaps 1045.
    EXPECT_EQ(f.grid->contentSize(), (Size { 310, 10 * 100 + 9 * 5 }));
}

TEST(CollectionView, ScrollingAThousandItemsReusesTheCellsAndBalancesDisplayCalls)
{
    PhotoGrid f(1000);
    const size_t onScreen = f.grid->visibleCells().size();
    EXPECT_EQ(onScreen, 15u) << "five rows of three meet 480 points";
    f.grid->scrollToItemAtIndexPath({ 0, 999 }, CollectionViewScrollPositionBottom, true);
    f.driver.advance(0.5);
    EXPECT_EQ(f.grid->contentOffset().y, f.grid->maximumContentOffset().y);
    // Quick downward drags scroll back from the end, each starting after a short pause, so many
    // rows pass through the screen.
    for (int i = 0; i < 20; ++i) {
        f.driver.drag({ 160, 100 }, { 160, 450 }, 0.1, 5);
        f.driver.advance(0.3);
    }
    // The counts are compared only once the view has come to rest.
    f.driver.runUntil([&] { return !f.grid->isDecelerating(); });
    EXPECT_LE(f.grid->cellsCreatedCount(), onScreen + 6);
    EXPECT_EQ(f.model->displayed - f.model->ended, static_cast<int>(f.grid->visibleCells().size()));
    // Makes sure that the scrolling really took cells off screen; with no movement the checks
    // above would pass too.
    EXPECT_GT(f.model->ended, 100);
}

TEST(CollectionView, BatchUpdatesMoveItemsAndSelectionThenComplete)
{
    PhotoGrid f(9);
    f.grid->allowsMultipleSelection = true;
    f.driver.tap(f.windowPointOfItem({ 0, 4 }));
    f.driver.tap(f.windowPointOfItem({ 0, 8 }));
    // With multiple selection, a second tap on a selected item takes it out again.
    f.driver.tap(f.windowPointOfItem({ 0, 8 }));
    EXPECT_EQ(f.model->log, (std::vector<std::string> { "select [0, 4]", "select [0, 8]", "deselect [0, 8]" }));
    EXPECT_EQ(f.grid->indexPathsForSelectedItems(), (std::vector<IndexPath> { { 0, 4 } }));

    auto& items = f.model->sections[0];
    // Copied before the update, as the index 4 means another item afterwards.
    const Color fifth = items[4];
    bool completed = false;
    f.grid->performBatchUpdates(
        [&] {
            // The model is edited in the same block that reports the edit, and both must agree: 9
            // - 1 + 2 = 10 items. The deletion names the old position and the insertions the new
            // ones, so the selected item goes from 4 to 3 and then to 5.
            items.erase(items.begin() + 1);
            items.insert(items.begin(), Color::black());
            items.insert(items.begin(), Color::black());
            f.grid->deleteItemsAtIndexPaths({ { 0, 1 } });
            f.grid->insertItemsAtIndexPaths({ { 0, 0 }, { 0, 1 } });
        },
        [&](bool finished) { completed = finished; });
    EXPECT_EQ(f.grid->numberOfItemsInSection(0), 10);
    EXPECT_EQ(f.grid->indexPathsForSelectedItems(), (std::vector<IndexPath> { { 0, 5 } }));
    auto moved = f.grid->cellForItemAtIndexPath({ 0, 5 });
    EXPECT_EQ(moved->contentView()->backgroundColor(), fifth);
    EXPECT_TRUE(moved->isSelected());
    // The new counts and selection hold at once, but the completion waits for the animation.
    EXPECT_FALSE(completed);
    f.driver.advance(0.35);
    EXPECT_TRUE(completed);
    EXPECT_EQ(moved->frame(), f.grid->layoutAttributesForItemAtIndexPath({ 0, 5 })->frame);

    // An empty batch moves nothing: it completes on the next turn of the loop, with
    // no animation's time to wait for (a screen shown from its completion would stay
    // blank that long), also right after the data was reloaded.
    for (const bool reloadFirst : { false, true }) {
        SCOPED_TRACE(reloadFirst ? "after a reload" : "settled");
        if (reloadFirst)
            f.grid->reloadData();
        // Still true from the update before, so it is cleared to let this round prove itself.
        completed = false;
        f.grid->performBatchUpdates([] {}, [&](bool finished) { completed = finished; });
        EXPECT_FALSE(completed) << "never from within the call";
        f.driver.runUntilIdle();
        EXPECT_TRUE(completed);
    }
}

TEST(CollectionView, HorizontalPagerSnapsToPagesAndScrollsToAnItem)
{
    UITestDriver driver(Window::create(Rect(0, 0, 320, 480)));
    auto layout = CollectionViewFlowLayout::create();
    layout->scrollDirection = CollectionViewScrollDirection::Horizontal;
    layout->minimumLineSpacing = 0;
    layout->minimumInteritemSpacing = 0;
    // The preview pager's trick: pages 20 points wider than the screen.
    auto pager = CollectionView::create(Rect(-10, 0, 340, 480), layout);
    pager->pagingEnabled = true;
    auto model = std::make_shared<Grid>();
    model->sections = { colours(6) };
    model->itemSize = Size { 340, 480 };
    pager->registerCellClass<CollectionViewCell>("item");
    pager->setDataSource(model);
    pager->setDelegate(model);
    driver.window().addSubview(pager);
    driver.runUntilIdle();
    EXPECT_EQ(pager->contentSize(), (Size { 6 * 340, 480 }));
    // The drag covers 150 points, less than half of a 340-point page, so its speed has to carry
    // the pager on to the next one.
    driver.drag({ 300, 200 }, { 150, 200 }, 0.15, 6);
    driver.runUntil([&] { return !pager->isDecelerating(); });
    EXPECT_EQ(pager->contentOffset().x, 340);
    // Only the one page counts as visible; its neighbours merely touch the edges.
    EXPECT_EQ(pager->indexPathsForVisibleItems(), (std::vector<IndexPath> { { 0, 1 } }));
    pager->scrollToItemAtIndexPath({ 0, 4 }, CollectionViewScrollPositionCenteredHorizontally, false);
    // An item as wide as the pager is centred exactly at its page's start, 1360. Without animation
    // the offset is right at once, so the clock need not run.
    EXPECT_EQ(pager->contentOffset().x, 4 * 340);
}
