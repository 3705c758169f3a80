#pragma once

// A container of pages under a bar of titles: one title per page, the selected one
// in its own font and colour with an underline beneath it; a tap on a title or a
// horizontal swipe selects a page. Pages are child screens the data source hands out
// the first time each is shown (kept afterwards); only the selected one counts as
// visible, so it alone gets the appearance calls (a newly selected page appears, the
// previous one disappears). Main thread only; the data source and delegate are weak
// and are called on the main thread; the container holds its pages.

#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tov {

class PagedTitleViewController;

class PagedTitleViewControllerDataSource {
public:
    virtual ~PagedTitleViewControllerDataSource() = default;
    virtual int64_t numberOfPagesInPagedTitleViewController(PagedTitleViewController&) = 0;
    virtual std::string pagedTitleViewControllerTitleForPage(PagedTitleViewController&, int64_t page) = 0;
    virtual std::shared_ptr<ViewController> pagedTitleViewControllerViewControllerForPage(PagedTitleViewController&, int64_t page) = 0;
};

class PagedTitleViewControllerDelegate {
public:
    virtual ~PagedTitleViewControllerDelegate() = default;
    // After the page became the selected one (by a tap, a swipe or selectPage).
    virtual void pagedTitleViewControllerDidSelectPage(PagedTitleViewController&, int64_t) { }
};

struct PagedTitleBarStyle {
    double barHeight { 46 };
    Font titleFont { Font::boldSystemFont(16) };
    Font selectedTitleFont { Font::boldSystemFont(16) };
    Color titleColor { Color::gray() };
    Color selectedTitleColor { Color::black() };
    // Each title's width as a share of the container's width (titles are centred).
    double titleWidthFraction { 0.5 };
    double underlineHeight { 2 };
    double underlineWidthFraction { 0.5 };
    Color underlineColor { Color::black() };
};

class PagedTitleViewController : public ViewController, public ScrollViewDelegate {
public:
    static std::shared_ptr<PagedTitleViewController> create();
    std::string className() const override { return "PagedTitleViewController"; }

    PagedTitleBarStyle style;
    void setDataSource(std::weak_ptr<PagedTitleViewControllerDataSource> dataSource) { m_dataSource = std::move(dataSource); }
    void setDelegate(std::weak_ptr<PagedTitleViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // Asks the data source again (titles and page count) and shows the selected page.
    void reloadData();
    int64_t selectedPage() const { return m_selectedPage; }
    void selectPage(int64_t page, bool animated);
    // The page's screen once it has been shown, else null.
    std::shared_ptr<ViewController> loadedPage(int64_t page) const;

    const std::vector<std::shared_ptr<Button>>& titleButtons() const { return m_titleButtons; }
    const std::shared_ptr<View>& underlineView() const { return m_underline; }
    const std::shared_ptr<ScrollView>& pageScrollView() const { return m_pageScrollView; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void scrollViewDidEndDecelerating(ScrollView& scrollView) override;

protected:
    PagedTitleViewController() = default;
    std::vector<std::shared_ptr<ViewController>> visibleChildViewControllers() const override;

private:
    void buildTitles();
    void ensurePage(int64_t page);
    void layoutBar(bool animated);
    void layoutPages();
    void applyTitleLook();

    std::weak_ptr<PagedTitleViewControllerDataSource> m_dataSource;
    std::weak_ptr<PagedTitleViewControllerDelegate> m_delegate;
    std::vector<std::shared_ptr<Button>> m_titleButtons;
    std::vector<std::shared_ptr<ViewController>> m_pages;
    std::shared_ptr<View> m_titleBar;
    std::shared_ptr<View> m_underline;
    std::shared_ptr<ScrollView> m_pageScrollView;
    int64_t m_selectedPage { 0 };
};

}
