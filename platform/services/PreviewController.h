#pragma once

// Stand-in for the system's quick-look preview screen: pages through a list of files
// in order, each shown by its content (PreviewPageView): videos and audio in the media
// layer's player component, pictures (JPEG, PNG, animated GIF, HEIC) zoomable by
// pinch and double tap, PDF pages drawn with poppler as they come into view, plain
// text (UTF-8, else GB 18030, the first 1 MiB), and the empty preview (icon, name,
// kind, size) for anything else and for files that are gone. A bar at the top has
// Done, the shown file's name and "n of N"; a horizontal swipe goes to the next or
// previous file. Files are read and decoded off the main thread; only the shown page
// and its neighbours hold their content (pictures, players). Media pauses when its
// page leaves the screen and when the preview closes. Nothing can be edited: the
// delegate's editing mode is only kept for callers to read.
// Presented modally, full screen. Main thread only. Data source and delegate are held
// weakly (see their headers); whoever presents the screen holds it.

#include "platform/services/PreviewControllerDataSource.h"
#include "platform/services/PreviewControllerDelegate.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tov {

class Button;
class Label;
class PreviewPageView;
class ScrollView;
class ScrollViewDelegate;

class PreviewController : public ViewController {
public:
    static constexpr double kBarHeight = 44;

    static std::shared_ptr<PreviewController> create();
    ~PreviewController() override;
    std::string className() const override { return "PreviewController"; }

    void setDataSource(std::weak_ptr<PreviewControllerDataSource> dataSource);
    std::shared_ptr<PreviewControllerDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDelegate(std::weak_ptr<PreviewControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<PreviewControllerDelegate> delegate() const { return m_delegate.lock(); }

    // Asks the data source (and the delegate's editing modes) again and shows the
    // pages anew, keeping the current index when it still exists.
    void reloadData();
    int64_t numberOfPreviewItems() const { return static_cast<int64_t>(m_items.size()); }
    // The item's file path, as the data source gave it ("file://" taken off).
    std::string previewItemPathAtIndex(int64_t index) const;
    int64_t currentPreviewItemIndex() const { return m_currentIndex; }
    // Shows that page (clamped to the items).
    void setCurrentPreviewItemIndex(int64_t index);
    PreviewItemEditingMode editingModeForPreviewItemAtIndex(int64_t index) const;

    // The page of an index while it holds content or is loading; null otherwise.
    std::shared_ptr<PreviewPageView> pageAtIndex(int64_t index) const;
    // The indices that have a page now, in order.
    std::vector<int64_t> loadedPageIndices() const;
    // "n of N" for a zero-based index.
    static std::string counterText(int64_t index, int64_t count);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didRemoveForGood() override;

protected:
    PreviewController();

private:
    class Pager;
    void done();
    void layoutPages();
    void pagerDidScroll();
    void updatePages();
    void updateBar();

    std::weak_ptr<PreviewControllerDataSource> m_dataSource;
    std::weak_ptr<PreviewControllerDelegate> m_delegate;
    std::vector<std::string> m_items;
    std::vector<PreviewItemEditingMode> m_editingModes;
    int64_t m_currentIndex { 0 };
    bool m_reloaded { false };
    bool m_onScreen { false };
    bool m_dismissing { false };

    std::shared_ptr<ScrollView> m_pager;
    std::shared_ptr<Pager> m_pagerDelegate;
    std::map<int64_t, std::shared_ptr<PreviewPageView>> m_pages;
    std::shared_ptr<View> m_bar;
    std::shared_ptr<View> m_barSeparator;
    std::shared_ptr<Button> m_doneButton;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<Label> m_counterLabel;
    // The pager width the pages were laid out for.
    double m_pageWidth { 0 };
};

} // namespace tov
