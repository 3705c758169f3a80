#pragma once

// Files the preview and thumbnail tests make for themselves: pictures of four
// coloured quarters (JPEG or PNG), PDFs drawn with cairo's PDF surface, text in
// GB 18030, and a colour comparison that allows for JPEG's loss.

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <cairo-pdf.h>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <iconv.h>
#include <string>
#include <vector>

namespace tov::test {

inline bool colorNear(const Color& actual, const Color& expected, double tolerance = 0.08)
{
    return std::abs(actual.redComponent() - expected.redComponent()) < tolerance
        && std::abs(actual.greenComponent() - expected.greenComponent()) < tolerance
        && std::abs(actual.blueComponent() - expected.blueComponent()) < tolerance;
}

inline std::string describe(const Color& color)
{
    return "rgb(" + std::to_string(color.redComponent()) + ", " + std::to_string(color.greenComponent()) + ", "
        + std::to_string(color.blueComponent()) + ", a " + std::to_string(color.alphaComponent()) + ")";
}

// The quarters, clockwise from the top left.
inline const Color kQuarterColors[4] = { Color::red(), Color::green(), Color::blue(), Color::yellow() };

inline std::shared_ptr<Image> quartersImage(int width, int height)
{
    auto context = BitmapContext::create({ static_cast<double>(width), static_cast<double>(height) }, 1, true).releaseValue();
    const double w = width / 2.0;
    const double h = height / 2.0;
    context->fillRect(Rect(0, 0, w, h), kQuarterColors[0]);
    context->fillRect(Rect(w, 0, w, h), kQuarterColors[1]);
    context->fillRect(Rect(w, h, w, h), kQuarterColors[2]);
    context->fillRect(Rect(0, h, w, h), kQuarterColors[3]);
    return context->makeImage();
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

inline void writeQuartersJPEG(const std::string& path, int width, int height)
{
    auto data = quartersImage(width, height)->jpegData(0.9);
    ASSERT_FALSE(data.isError()) << data.error().toString();
    writeBytes(path, std::string(data.value().begin(), data.value().end()));
}

inline void writeQuartersPNG(const std::string& path, int width, int height)
{
    auto data = quartersImage(width, height)->pngData();
    ASSERT_FALSE(data.isError()) << data.error().toString();
    writeBytes(path, std::string(data.value().begin(), data.value().end()));
}

// A PDF of A5-sized pages (points), each filled with its colour over its lower half
// and a black bar across its top quarter, drawn by cairo's PDF surface.
inline void writePDF(const std::string& path, const std::vector<Color>& pageColors, double width = 420, double height = 595)
{
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), width, height);
    cairo_t* cr = cairo_create(surface);
    for (const auto& color : pageColors) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, 0, 0, width, height / 4);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, color.redComponent(), color.greenComponent(), color.blueComponent());
        cairo_rectangle(cr, 0, height / 2, width, height / 2);
        cairo_fill(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

// UTF-8 text converted to GB 18030 with the C library's iconv.
inline std::string gb18030(const std::string& utf8)
{
    iconv_t converter = iconv_open("GB18030", "UTF-8");
    EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
    std::string in = utf8;
    std::string out(in.size() * 4 + 16, '\0');
    char* inPointer = in.data();
    size_t inLeft = in.size();
    char* outPointer = out.data();
    size_t outLeft = out.size();
    EXPECT_NE(iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft), static_cast<size_t>(-1));
    iconv_close(converter);
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace tov::test
