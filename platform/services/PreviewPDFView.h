#pragma once

// A preview page's PDF: the pages one under the other, each fitted to the width, on
// a grey scrolling background. Pages are drawn (poppler into cairo) as they come into
// view, one page ahead and behind; pictures of pages further away are let go, so a
// long document holds a few pages' pictures at most. Drawing runs on a global queue
// (the document serialises poppler itself), so letting the view go never waits for
// it. Main thread only; the page holds it. Drawing tasks hold the document, never
// the view.

#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/ScrollView.h"

#include <memory>
#include <vector>

namespace tov {

class ImageView;
class PDFDocument;

class PreviewPDFView : public ScrollView {
public:
    static constexpr double kPageMargin = 8;

    static std::shared_ptr<PreviewPDFView> create(std::shared_ptr<PDFDocument> document, std::vector<Size> pageSizes, const Rect& frame = {});
    ~PreviewPDFView() override;
    std::string className() const override { return "PreviewPDFView"; }

    size_t pageCount() const { return m_pageSizes.size(); }
    // Where page index sits in the content.
    Rect pageRect(size_t index) const;
    // Whether the page's picture is on screen now (tests wait for it).
    bool isPageRendered(size_t index) const;
    size_t renderedPageCount() const;

    void layoutSubviews() override;

protected:
    friend class View;
    PreviewPDFView(std::shared_ptr<PDFDocument> document, std::vector<Size> pageSizes);
    void contentOffsetDidChange() override;

private:
    struct Page {
        std::shared_ptr<ImageView> view;
        // The pixel width asked for last; 0 when nothing is asked or shown.
        int requestedWidth { 0 };
        bool rendered { false };
    };
    void layoutPages();
    void updateRenderedPages();
    void render(size_t index, int pixelWidth, int pixelHeight);

    const std::shared_ptr<PDFDocument> m_document;
    const std::vector<Size> m_pageSizes;
    const std::shared_ptr<DispatchQueue> m_renderQueue;
    std::vector<Page> m_pages;
    double m_laidOutWidth { 0 };
};

} // namespace tov
