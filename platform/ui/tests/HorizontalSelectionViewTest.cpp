/*
 * Checks when a HorizontalSelectionView reports a choice and when it must stay silent. The fixture
 * fills a strip from an Options object, which supplies the titles and also collects the reported
 * indexes; a test then selects by call or by tap and advances the driver's clock. The central rule
 * is that a report waits for the slide of the indicator to end, so a later choice, a clearing or a
 * reload can still replace or drop it. Tests therefore have to advance time before they read the
 * reports.
 */
#include "platform/ui/HorizontalSelectionView.h"

#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

struct Options : HorizontalSelectionViewDataSource, HorizontalSelectionViewDelegate {
    std::vector<std::string> titles { "100%", "70%", "50%", "30%" };
    int64_t numberOfItemsInHorizontalSelectionView(HorizontalSelectionView&) override { return int64_t(titles.size()); }
    std::optional<std::string> horizontalSelectionViewTitleForItemAtIndex(HorizontalSelectionView&, int64_t index) override
    {
        // An index past the end gives no title. The titles may shrink during a test, so the size
        // is read at each call.
        return index < int64_t(titles.size()) ? std::optional(titles[size_t(index)]) : std::nullopt;
    }
    void horizontalSelectionViewDidSelectItemAtIndex(HorizontalSelectionView& strip, int64_t index) override
    {
        // Recorded before the hook runs, so the report is kept even when the hook drops the strip.
        reports.push_back(index);
        if (onReport)
            onReport(strip);
    }
    std::vector<int64_t> reports;
    std::function<void(HorizontalSelectionView&)> onReport;
};

struct StripTest : ::testing::Test {
    void SetUp() override
    {
        driver = std::make_unique<UITestDriver>(Window::create(Rect(0, 0, 390, 200)));
        options = std::make_shared<Options>();
        strip = HorizontalSelectionView::create(Rect(10, 20, 370, 40));
        strip->setDataSource(options);
        strip->setDelegate(options);
        strip->setCellGap(35);
        // The source and the gap are set before the reload, so the cells are built from them.
        strip->reloadData();
        driver->window().addSubview(strip);
        driver->runUntilIdle();
    }
    // Members are destroyed from last to first: the strip, then its options, then the driver with
    // the window.
    std::unique_ptr<UITestDriver> driver;
    std::shared_ptr<Options> options;
    std::shared_ptr<HorizontalSelectionView> strip;
};

} // namespace

TEST_F(StripTest, AChoiceIsReportedOnceItsSlideHasEndedAndOnlyTheLatest)
{
    ASSERT_EQ(strip->numberOfItems(), 4);
    EXPECT_EQ(strip->cellAtIndex(1)->titleLabel()->text(), "70%");
    EXPECT_EQ(strip->cellAtIndex(1)->frame().minX() - strip->cellAtIndex(0)->frame().maxX(), 35);
    strip->setSelectedIndex(1, false);
    // Stops 0.05 s before the end of the slide; the next 0.1 s carries the clock 0.05 s past it.
    driver->advance(HorizontalSelectionView::kSelectionAnimationDuration - 0.05);
    EXPECT_TRUE(options->reports.empty()) << "reported before the slide ended";
    driver->advance(0.1);
    EXPECT_EQ(options->reports, (std::vector<int64_t> { 1 }));
    EXPECT_EQ(strip->indicatorView()->frame(), strip->cellAtIndex(1)->frame());

    // Two taps inside one slide: only the second is reported.
    driver->tap(*strip->cellAtIndex(3));
    driver->tap(*strip->cellAtIndex(2));
    driver->advance(0.5);
    // The 1 is left from the first choice. Index 3 is missing because the second tap came before
    // its slide had ended.
    EXPECT_EQ(options->reports, (std::vector<int64_t> { 1, 2 }));
    EXPECT_EQ(strip->selectedIndex(), 2);
    // The chosen cell takes the main text colour, and the cell chosen before falls back to the
    // alternate one.
    EXPECT_EQ(strip->cellAtIndex(2)->titleColorForState(ControlStateNormal), strip->cellStyle().textColor);
    EXPECT_EQ(strip->cellAtIndex(1)->titleColorForState(ControlStateNormal), strip->cellStyle().alternateTextColor);

    // Out of range does nothing.
    strip->setSelectedIndex(7);
    strip->setSelectedIndex(-1);
    driver->advance(0.5);
    EXPECT_EQ(strip->selectedIndex(), 2);
    EXPECT_EQ(options->reports.size(), 2u);
}

TEST_F(StripTest, ClearingHidesThePillAndDropsAPendingReport)
{
    strip->alternateTextColor = Color::fromRGBA(0.75, 0.75, 0.75);
    strip->setSelectedIndex(0);
    // Called while the slide of the choice above is still under way, so its report is pending and
    // must be dropped.
    strip->clearSelection();
    driver->advance(0.5);
    EXPECT_TRUE(options->reports.empty());
    EXPECT_EQ(strip->selectedIndex(), HorizontalSelectionView::kNoSelection);
    EXPECT_TRUE(strip->indicatorView()->isHidden());
    EXPECT_EQ(strip->cellAtIndex(0)->titleColorForState(ControlStateNormal), *strip->alternateTextColor);

    // A reload that loses the chosen option clears it.
    strip->setSelectedIndex(3);
    // Only indexes 0 and 1 remain, so the chosen 3 no longer exists after the reload, and its
    // pending report has to go with it.
    options->titles.resize(2);
    strip->reloadData();
    driver->advance(0.5);
    EXPECT_EQ(strip->selectedIndex(), HorizontalSelectionView::kNoSelection);
    EXPECT_TRUE(options->reports.empty());
}

TEST_F(StripTest, TheDelegateMayDropTheStripInsideItsReport)
{
    std::weak_ptr<HorizontalSelectionView> weak = strip;
    options->onReport = [this](HorizontalSelectionView&) {
        // Both the window and the fixture own the strip, so both references must go for it to die
        // inside its own report.
        strip->removeFromSuperview();
        strip.reset();
    };
    // The locked pointer lasts only for this statement, so it does not keep the strip alive when
    // the report comes.
    weak.lock()->setSelectedIndex(1);
    driver->advance(0.5);
    EXPECT_EQ(options->reports, (std::vector<int64_t> { 1 }));
    EXPECT_TRUE(weak.expired());
}
