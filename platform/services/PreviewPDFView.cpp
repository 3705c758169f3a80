/*
 * Stacks a PDF's pages in a vertical scroll view and renders their pictures in the background as
 * they come near the screen. Layout and scrolling both lead to updateRenderedPages, which picks
 * the pages and calls render. Each page's requestedWidth ties the steps together: it marks what
 * has been asked for, and a finished picture is accepted only if it still matches. Page state is
 * touched on the main thread; the render queue works on captured values.
 */
#include "platform/services/PreviewPDFView.h"

#include "platform/graphics/Image.h"
#include "platform/services/PDFDocument.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace tov {

std::shared_ptr<PreviewPDFView> PreviewPDFView::create(std::shared_ptr<PDFDocument> document, std::vector<Size> pageSizes, const Rect& frame)
{
    return View::make<PreviewPDFView>(frame, std::move(document), std::move(pageSizes));
}

PreviewPDFView::PreviewPDFView(std::shared_ptr<PDFDocument> document, std::vector<Size> pageSizes)
    : m_document(std::move(document))
    , m_pageSizes(std::move(pageSizes))
    , m_renderQueue(DispatchQueue::global(QueuePriority::Default))
{
    setBackgroundColor(Color::fromWhite(0.9, 1));
    contentInsetAdjustmentBehavior = ScrollViewContentInsetAdjustment::Never;
    showsHorizontalScrollIndicator = false;
    // Every page gets its view up front, one per size, so the same index is valid in m_pages and
    // m_pageSizes.
    for (size_t i = 0; i < m_pageSizes.size(); ++i) {
        Page page;
        page.view = ImageView::create();
        page.view->setBackgroundColor(Color::white());
        page.view->setContentMode(ContentMode::ScaleToFill);
        page.view->accessibilityIdentifier = "PreviewPDFPage" + std::to_string(i + 1);
        addSubview(page.view);
        m_pages.push_back(std::move(page));
    }
}

PreviewPDFView::~PreviewPDFView() = default;

Rect PreviewPDFView::pageRect(size_t index) const
{
    return index < m_pages.size() ? m_pages[index].view->frame() : Rect();
}

bool PreviewPDFView::isPageRendered(size_t index) const
{
    return index < m_pages.size() && m_pages[index].rendered;
}

size_t PreviewPDFView::renderedPageCount() const
{
    size_t count = 0;
    for (const auto& page : m_pages)
        count += page.rendered ? 1 : 0;
    return count;
}

void PreviewPDFView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // Page frames depend only on the width; a change of height just alters which pages are
    // visible.
    if (bounds().width() != m_laidOutWidth)
        layoutPages();
    updateRenderedPages();
}

void PreviewPDFView::contentOffsetDidChange()
{
    updateRenderedPages();
}

void PreviewPDFView::layoutPages()
{
    m_laidOutWidth = bounds().width();
    const double width = std::max(1.0, m_laidOutWidth - 2 * kPageMargin);
    double y = kPageMargin;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        const Size size = m_pageSizes[i];
        // Keeps the page's proportions: a 600 by 800 page shown 300 wide is 400 high. A page
        // without a width becomes a square, which avoids dividing by zero.
        const double height = size.width > 0 ? std::round(width * size.height / size.width) : width;
        m_pages[i].view->setFrame(Rect(kPageMargin, y, width, height));
        // A new width needs new pictures.
        m_pages[i].requestedWidth = 0;
        y += height + kPageMargin;
    }
    setContentSize({ m_laidOutWidth, y });
}

void PreviewPDFView::updateRenderedPages()
{
    if (m_laidOutWidth <= 0 || bounds().height() <= 0)
        return;
    // A scroll view's bounds move with its offset, so they can be compared directly with the page
    // frames.
    const Rect visible = bounds();
    const double scale = Screen::main().scale();
    // The pages on screen plus one before and after are drawn; the rest let go.
    long first = -1;
    long last = -1;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i].view->frame().intersects(visible)) {
            if (first < 0)
                first = static_cast<long>(i);
            last = static_cast<long>(i);
        }
    }
    // With no page in view, the present pictures stay as they are.
    if (first < 0)
        return;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        auto& page = m_pages[i];
        const long index = static_cast<long>(i);
        // With pages 3 and 4 visible, 2 to 5 are wanted. The signed type lets first - 1 be -1 at
        // the first page.
        if (index >= first - 1 && index <= last + 1) {
            const Rect frame = page.view->frame();
            const int pixelWidth = static_cast<int>(std::lround(frame.width() * scale));
            const int pixelHeight = static_cast<int>(std::lround(frame.height() * scale));
            if (page.requestedWidth != pixelWidth) {
                // Recorded before the work is queued, so further scroll steps do not ask for the
                // same picture again.
                page.requestedWidth = pixelWidth;
                render(i, pixelWidth, pixelHeight);
            }
        } else if (page.requestedWidth != 0) {
            // Zero matches no real width, so a render still under way for this page is dropped
            // when it arrives.
            page.requestedWidth = 0;
            page.rendered = false;
            page.view->setImage(nullptr);
        }
    }
}

void PreviewPDFView::render(size_t index, int pixelWidth, int pixelHeight)
{
    const double scale = Screen::main().scale();
    std::weak_ptr<PreviewPDFView> weakSelf = std::static_pointer_cast<PreviewPDFView>(shared_from_this());
    // The task shares ownership of the document, which stays open even if the view goes away
    // meanwhile; the view itself is held weakly, so pending work does not keep it alive.
    m_renderQueue->async([document = m_document, index, pixelWidth, pixelHeight, scale, weakSelf] {
        auto picture = document->renderPage(static_cast<int>(index), pixelWidth, pixelHeight, scale);
        // On failure requestedWidth stays set, so scrolling does not retry until the page has been
        // let go or laid out again.
        if (picture.isError())
            return;
        // Views may only be changed on the main thread, so the finished picture is handed back
        // there.
        DispatchQueue::main()->async([weakSelf, index, pixelWidth, image = picture.releaseValue()] {
            auto self = weakSelf.lock();
            // Stale when the page scrolled away or the width changed meanwhile.
            if (!self || index >= self->m_pages.size() || self->m_pages[index].requestedWidth != pixelWidth)
                return;
            self->m_pages[index].view->setImage(image);
            self->m_pages[index].rendered = true;
        });
    });
}

} // namespace tov
