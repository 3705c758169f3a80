/*
 * Wraps a poppler document: open() loads it and notes the page count, then pages are measured or
 * drawn by zero-based index. Each poppler call on a document or page runs under one mutex shared
 * by all documents. Fitting a page into a box first measures it, then passes the computed pixel
 * size to the plain renderer.
 */
#include "platform/services/PDFDocument.h"

#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <poppler.h>

namespace tov {

namespace {

// Created on first use, which C++ makes thread-safe. The mutex is not recursive, so a method
// holding it must not call another method that locks it.
std::mutex& popplerMutex()
{
    static std::mutex mutex;
    return mutex;
}

Error pdfError(PDFDocumentErrorCode code, const std::string& description)
{
    return Error::make(kPDFDocumentErrorDomain, static_cast<int64_t>(code), description);
}

} // namespace

ErrorOr<std::unique_ptr<PDFDocument>> PDFDocument::open(const std::string& path)
{
    GError* error = nullptr;
    // poppler opens URIs, not paths. The conversion fails for a relative path, so path must be
    // absolute.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    if (!uri) {
        // The message is copied before g_clear_error() frees its text.
        std::string message = error ? error->message : "bad path";
        g_clear_error(&error);
        return pdfError(PDFDocumentErrorCode::OpenFailed, message);
    }
    std::lock_guard lock(popplerMutex());
    PopplerDocument* document = poppler_document_new_from_file(uri, nullptr, &error);
    g_free(uri);
    if (!document) {
        std::string message = error ? error->message : "not a PDF";
        g_clear_error(&error);
        return pdfError(PDFDocumentErrorCode::OpenFailed, message);
    }
    int pages = poppler_document_get_n_pages(document);
    return std::unique_ptr<PDFDocument>(new PDFDocument(document, pages));
}

// Takes over the caller's reference to document, which the destructor releases.
PDFDocument::PDFDocument(PopplerDocument* document, int pageCount)
    : m_document(document)
    , m_pageCount(pageCount)
{
}

PDFDocument::~PDFDocument()
{
    std::lock_guard lock(popplerMutex());
    g_object_unref(m_document);
}

Size PDFDocument::pageSize(int index) const
{
    if (index < 0 || index >= m_pageCount)
        return {};
    std::lock_guard lock(popplerMutex());
    // This returns a reference of our own, so each path that gets a page must unref it while the
    // lock is held.
    PopplerPage* page = poppler_document_get_page(m_document, index);
    if (!page)
        return {};
    double width = 0;
    double height = 0;
    poppler_page_get_size(page, &width, &height);
    g_object_unref(page);
    return { width, height };
}

ErrorOr<std::shared_ptr<Image>> PDFDocument::renderPage(int index, int pixelWidth, int pixelHeight, double scale) const
{
    if (index < 0 || index >= m_pageCount)
        return pdfError(PDFDocumentErrorCode::NoSuchPage, "no page " + std::to_string(index));
    if (pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > kMaxImageSide || pixelHeight > kMaxImageSide)
        return pdfError(PDFDocumentErrorCode::RenderFailed, "bad picture size");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // cairo returns a surface object even on failure, and it has to be destroyed too.
        cairo_surface_destroy(surface);
        return pdfError(PDFDocumentErrorCode::RenderFailed, "no memory for the page");
    }
    {
        // The lock covers just the poppler work; handing over the picture needs no lock.
        std::lock_guard lock(popplerMutex());
        PopplerPage* page = poppler_document_get_page(m_document, index);
        if (!page) {
            cairo_surface_destroy(surface);
            return pdfError(PDFDocumentErrorCode::NoSuchPage, "page " + std::to_string(index) + " cannot be read");
        }
        double width = 0;
        double height = 0;
        poppler_page_get_size(page, &width, &height);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        // Painted before scaling so that white covers the whole surface. A page without a size
        // stays blank white.
        cairo_paint(cr);
        if (width > 0 && height > 0) {
            // The axes scale separately, so a different aspect ratio stretches the page. A 600 x
            // 800 page on 300 x 800 pixels gets factors 0.5 and 1.
            cairo_scale(cr, pixelWidth / width, pixelHeight / height);
            poppler_page_render(page, cr);
        }
        cairo_destroy(cr);
        g_object_unref(page);
    }
    // Pending drawing must reach the pixels before other code reads them.
    cairo_surface_flush(surface);
    return Image::adoptSurface(surface, scale);
}

ErrorOr<std::shared_ptr<Image>> PDFDocument::renderPageFittingPixels(int index, Size pixelBox, double scale) const
{
    Size page = pageSize(index);
    if (page.width <= 0 || page.height <= 0)
        return pdfError(PDFDocumentErrorCode::NoSuchPage, "no page " + std::to_string(index));
    // The tighter side decides. A 600 x 800 page in a 300 x 300 box gets min(0.5, 0.375) = 0.375,
    // so 225 x 300 pixels.
    double factor = std::min(pixelBox.width / page.width, pixelBox.height / page.height);
    int width = std::max(1, static_cast<int>(std::lround(page.width * factor)));
    int height = std::max(1, static_cast<int>(std::lround(page.height * factor)));
    // Rounding may exceed a fractional box: a height of 300.6 rounds to 301 and is cut back to
    // 300. A box side below one pixel becomes 0 here, which renderPage() refuses as a bad size.
    return renderPage(index, std::min(width, static_cast<int>(pixelBox.width)), std::min(height, static_cast<int>(pixelBox.height)), scale);
}

} // namespace tov
