#pragma once

// A row of dots, one per page, the current one highlighted. A tap on the left or
// right half moves one page back or on and sends value-changed. Setting the page by
// code sends nothing. Main thread only.

#include "platform/ui/Control.h"

#include <optional>

namespace tov {

class PageControl : public Control {
public:
    static std::shared_ptr<PageControl> create(const Rect& frame = {});
    std::string className() const override { return "PageControl"; }

    int64_t numberOfPages() const { return m_pages; }
    void setNumberOfPages(int64_t pages);
    int64_t currentPage() const { return m_current; }
    // Clamped to the pages.
    void setCurrentPage(int64_t page);
    bool hidesForSinglePage { false };
    std::optional<Color> pageIndicatorTintColor;
    std::optional<Color> currentPageIndicatorTintColor;

    Size sizeForNumberOfPages(int64_t pages) const;
    Size intrinsicContentSize() const override { return sizeForNumberOfPages(m_pages); }
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    uint64_t drawingFingerprint() const override;
    std::string debugDetails() const override;

protected:
    friend class View;
    PageControl() = default;
    void endTracking(const Touch* touch, const Event* event) override;

private:
    void updateHidden();

    int64_t m_pages { 0 };
    int64_t m_current { 0 };
};

} // namespace tov
