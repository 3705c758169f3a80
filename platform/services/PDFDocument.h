#pragma once

// A PDF file opened with poppler for drawing its pages: the page count, each page's
// size in points (its rotation applied) and a page rendered on white into a picture
// of a given pixel size. Poppler's objects are not safe to share between threads, so
// every call on any document takes one process-wide lock; a document may be made on
// one thread and used or destroyed on another. Owned by whoever opened it.

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <string>

typedef struct _PopplerDocument PopplerDocument;

namespace tov {

class Image;

inline constexpr const char* kPDFDocumentErrorDomain = "TovPDFDocumentErrorDomain";
enum class PDFDocumentErrorCode : int64_t {
    OpenFailed = 1, // not a PDF, damaged, or locked with a password
    NoSuchPage = 2,
    RenderFailed = 3,
};

class PDFDocument {
public:
    static ErrorOr<std::unique_ptr<PDFDocument>> open(const std::string& path);
    ~PDFDocument();
    PDFDocument(const PDFDocument&) = delete;
    PDFDocument& operator=(const PDFDocument&) = delete;

    int pageCount() const { return m_pageCount; }
    // Points; empty for an index out of range.
    Size pageSize(int index) const;
    // The page stretched over pixelWidth x pixelHeight on white, as an image of the
    // given scale (pixels per point).
    ErrorOr<std::shared_ptr<Image>> renderPage(int index, int pixelWidth, int pixelHeight, double scale = 1) const;
    // The page fitted (aspect kept) into a box of pixels.
    ErrorOr<std::shared_ptr<Image>> renderPageFittingPixels(int index, Size pixelBox, double scale = 1) const;

private:
    PDFDocument(PopplerDocument* document, int pageCount);

    PopplerDocument* m_document;
    int m_pageCount;
};

} // namespace tov
