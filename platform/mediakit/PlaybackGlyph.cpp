#include "platform/mediakit/PlaybackGlyph.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Screen.h"

#include <cairo.h>
#include <cmath>

namespace tov {

namespace {

// The disc behind the glyph: dark enough to keep white visible over a white picture,
// light enough to let the picture show through.
constexpr double kDiscAlpha = 0.35;

void addRoundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

}

std::shared_ptr<Image> PlaybackGlyph::image(PlaybackGlyphKind kind, double side)
{
    auto bitmap = BitmapContext::create({ side, side }, Screen::main().scale());
    if (bitmap.isError())
        return nullptr;
    cairo_t* cr = bitmap.value()->cairo();
    const double c = side / 2;
    cairo_arc(cr, c, c, c, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, kDiscAlpha);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    if (kind == PlaybackGlyphKind::Play) {
        // The triangle's centre of mass sits a little right of the middle, as the eye
        // expects a play arrow to sit in its circle.
        cairo_move_to(cr, side * 0.38, side * 0.28);
        cairo_line_to(cr, side * 0.74, side * 0.5);
        cairo_line_to(cr, side * 0.38, side * 0.72);
        cairo_close_path(cr);
    } else {
        const double barWidth = side * 0.12;
        const double barHeight = side * 0.42;
        const double top = c - barHeight / 2;
        const double radius = barWidth * 0.3;
        addRoundedRect(cr, c - side * 0.08 - barWidth, top, barWidth, barHeight, radius);
        addRoundedRect(cr, c + side * 0.08, top, barWidth, barHeight, radius);
    }
    cairo_fill(cr);
    return bitmap.value()->makeImage();
}

} // namespace tov
