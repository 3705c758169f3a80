// The paged container with a title bar: titles and underline, pages handed out once
// and only when shown, tap and swipe selection, and appearance calls for the
// selected page alone.

#include "platform/ui/PagedTitleViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace {

// Counts the two "will" callbacks and ignores their animated flag, so the test can compare exact
// numbers of appearances and disappearances for each page.
class Page : public tov::ViewController {
public:
    // The constructor is private, which make_shared could not reach, so the shared_ptr takes over
    // a plain new. A Page is thus held by shared ownership from the start.
    static std::shared_ptr<Page> create() { return std::shared_ptr<Page>(new Page()); }
    void viewWillAppear(bool) override { ++appearances; }
    void viewWillDisappear(bool) override { ++disappearances; }
    int appearances { 0 };
    int disappearances { 0 };

private:
    Page() = default;
};

// Plays data source and delegate in one object and logs calls in order. Comparing a whole log
// checks the sequence and the number of calls at once.
class Source : public tov::PagedTitleViewControllerDataSource, public tov::PagedTitleViewControllerDelegate {
public:
    int64_t numberOfPagesInPagedTitleViewController(tov::PagedTitleViewController&) override { return 2; }
    std::string pagedTitleViewControllerTitleForPage(tov::PagedTitleViewController&, int64_t page) override
    {
        return page == 0 ? "Normal mode" : "Advanced mode";
    }
    std::shared_ptr<tov::ViewController> pagedTitleViewControllerViewControllerForPage(tov::PagedTitleViewController&, int64_t page) override
    {
        // Logged on every request, so a container that asked twice for a page would leave a
        // duplicate entry. The lookup below is unchecked: page must be 0 or 1, matching the count
        // of 2 given above.
        handedOut.push_back(page);
        return pages[static_cast<size_t>(page)];
    }
    void pagedTitleViewControllerDidSelectPage(tov::PagedTitleViewController&, int64_t page) override { selected.push_back(page); }

    std::vector<std::shared_ptr<Page>> pages { Page::create(), Page::create() };
    std::vector<int64_t> handedOut;
    std::vector<int64_t> selected;
};

}

TEST(PagedTitleViewController, TapsAndSwipesSelectPagesThatAppearAlone)
{
    tov::Application::shared().reset();
    tov::UITestDriver driver;
    auto source = std::make_shared<Source>();
    auto container = tov::PagedTitleViewController::create();
    container->style.titleColor = tov::Color::gray();
    container->style.selectedTitleColor = tov::Color::fromRGBA(0.1, 0.52, 1);
    container->style.underlineColor = tov::Color::fromRGBA(0.1, 0.52, 1);
    // Style, data source and delegate are in place before the container becomes the root, so the
    // first run already has titles and colours to work with.
    container->setDataSource(source);
    container->setDelegate(source);
    driver.window().setRootViewController(container);
    driver.runUntilIdle();

    // Only the first page is asked for; it alone appeared.
    EXPECT_EQ(source->handedOut, std::vector<int64_t> { 0 });
    EXPECT_EQ(source->pages[0]->appearances, 1);
    ASSERT_EQ(container->titleButtons().size(), 2u);
    const double width = container->view()->bounds().width();
    EXPECT_EQ(container->titleButtons()[1]->currentTitle(), "Advanced mode");
    EXPECT_EQ(container->titleButtons()[0]->currentTitleColor(), container->style.selectedTitleColor);
    EXPECT_EQ(container->titleButtons()[1]->currentTitleColor(), container->style.titleColor);
    // Two pages share the width evenly: at a width of 400 the underline covers x 0 to 200 here and
    // 200 to 400 once the second page is selected.
    EXPECT_EQ(container->underlineView()->frame(), tov::Rect(0, 44, width / 2, 2));

    driver.tap(*container->titleButtons()[1]);
    driver.runUntilAnimationsEnd(2);
    EXPECT_EQ(container->selectedPage(), 1);
    EXPECT_EQ(source->handedOut, (std::vector<int64_t> { 0, 1 }));
    EXPECT_EQ(source->pages[0]->disappearances, 1);
    EXPECT_EQ(source->pages[1]->appearances, 1);
    EXPECT_EQ(container->underlineView()->frame(), tov::Rect(width / 2, 44, width / 2, 2));
    EXPECT_EQ(container->titleButtons()[1]->currentTitleColor(), container->style.selectedTitleColor);
    EXPECT_DOUBLE_EQ(container->pageScrollView()->contentOffset().x, width);

    // A swipe to the right brings the first page back; it is not asked for again.
    const tov::Point middle { width / 2, 400 };
    // The finger starts at half the width and travels 0.8 of it: at a width of 400, from x 200 to
    // 520.
    driver.drag(middle, { middle.x + width * 0.8, middle.y }, 0.2);
    // Both conditions are needed: not decelerating may already hold while page 1 is still
    // selected, and the selection may change before the scroll view has settled.
    driver.runUntil([&] { return !container->pageScrollView()->isDecelerating() && container->selectedPage() == 0; }, 3);
    EXPECT_EQ(container->selectedPage(), 0);
    EXPECT_EQ(source->handedOut, (std::vector<int64_t> { 0, 1 }));
    EXPECT_EQ(source->pages[0]->appearances, 2);
    EXPECT_EQ(source->pages[1]->disappearances, 1);
    // Page 0 is logged only for the swipe back; showing it at the start was not reported as a
    // selection.
    EXPECT_EQ(source->selected, (std::vector<int64_t> { 1, 0 }));
    tov::Application::shared().reset();
}
