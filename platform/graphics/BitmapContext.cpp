/*
 * Wraps a cairo image surface and its context so that callers draw in points while the pixels stay
 * an internal matter. create() validates the size and hands a fresh surface to the private
 * constructor, which sets the background and then the scale. Drawing goes through the shared
 * context, and makeImage() and colorAt() flush the surface before reading its memory directly.
 */
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/codec/CodecSupport.h"

#include <cmath>

namespace tov {

ErrorOr<std::unique_ptr<BitmapContext>> BitmapContext::create(Size sizeInPoints, double scale, bool opaque)
{
    // NaN and infinity fall back to 1 as well.
    if (!(std::isfinite(scale) && scale > 0))
        scale = 1;
    // Rounding up keeps a partly covered last pixel: 10.2 points at scale 2 is 20.4, so 21 pixels.
    const double w = std::ceil(sizeInPoints.width * scale);
    const double h = std::ceil(sizeInPoints.height * scale);
    // Written as a negated test so that a NaN size is refused too, since comparisons with NaN are
    // false.
    if (!(w >= 1 && h >= 1))
        return codec::imageError(ImageErrorCode::InvalidArgument, "a bitmap context needs a size, not " + toString(sizeInPoints));
    // Has to precede the casts below, because converting a double beyond the integer's range is
    // undefined.
    if (w > kMaxImageSide || h > kMaxImageSide)
        return codec::imageError(ImageErrorCode::TooLarge, "bitmap context of " + toString(sizeInPoints) + " is too large");
    cairo_surface_t* surface = TRY(codec::createArgbSurface(static_cast<int64_t>(w), static_cast<int64_t>(h)));
    return std::unique_ptr<BitmapContext>(new BitmapContext(sizeInPoints, scale, opaque, surface));
}

BitmapContext::BitmapContext(Size size, double scale, bool opaque, cairo_surface_t* surface)
    : m_size(size)
    , m_scale(scale)
    , m_opaque(opaque)
    , m_surface(surface)
    , m_cr(cairo_create(surface))
{
    if (m_opaque) {
        cairo_set_source_rgb(m_cr, 0, 0, 0);
        // Paint covers the whole surface, including edge pixels gained by rounding up that a
        // rectangle of the nominal size could miss.
        cairo_paint(m_cr);
    }
    cairo_scale(m_cr, scale, scale);
}

BitmapContext::~BitmapContext()
{
    // The context holds its own reference to the surface, so the pixels go away once both have
    // been released.
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

int BitmapContext::pixelWidth() const
{
    return cairo_image_surface_get_width(m_surface);
}

int BitmapContext::pixelHeight() const
{
    return cairo_image_surface_get_height(m_surface);
}

void BitmapContext::fillRect(const Rect& rect, const Color& color)
{
    cairo_save(m_cr);
    color.setAsSource(m_cr);
    cairo_rectangle(m_cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

void BitmapContext::clearRect(const Rect& rect)
{
    cairo_save(m_cr);
    if (m_opaque) {
        cairo_set_source_rgb(m_cr, 0, 0, 0);
        // SOURCE replaces the pixels instead of blending. The operator is part of the saved state,
        // so the restore below keeps it from affecting later drawing.
        cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    } else {
        cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
    }
    cairo_rectangle(m_cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

void BitmapContext::drawImage(const Image& image, const Rect& rect, double alpha)
{
    image.drawInRect(m_cr, rect, alpha);
}

std::shared_ptr<Image> BitmapContext::makeImage() const
{
    // Finishes pending drawing, so that the memory read next is up to date.
    cairo_surface_flush(m_surface);
    auto image = Image::fromPixels(pixelWidth(), pixelHeight(), cairo_image_surface_get_data(m_surface),
        cairo_image_surface_get_stride(m_surface), m_scale);
    if (image.isError())
        return nullptr;
    if (m_opaque) {
        // Drawing with a clearing operator can leave alpha below 1 even here; an
        // opaque context's image is opaque by promise, over black.
        cairo_surface_t* s = image.value()->cairoSurface();
        cairo_t* cr = cairo_create(s);
        // Puts black underneath what is there: a half-transparent pixel keeps its premultiplied
        // colour and becomes fully opaque. This happens in the image's surface, not in the
        // context's.
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OVER);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(s);
    }
    return image.releaseValue();
}

Color BitmapContext::colorAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight())
        return Color::clear();
    cairo_surface_flush(m_surface);
    // Rows are a stride apart, which may exceed 4 × width because of padding.
    const uint8_t* p = cairo_image_surface_get_data(m_surface) + static_cast<size_t>(y) * cairo_image_surface_get_stride(m_surface) + 4 * static_cast<size_t>(x);
    uint8_t straight[4];
    codec::unpremultiplyRow(p, straight, 1);
    // Bytes are taken as blue, green, red, alpha, which is how cairo's ARGB32 word lies in memory
    // on a little-endian machine.
    return Color(straight[2] / 255.0, straight[1] / 255.0, straight[0] / 255.0, straight[3] / 255.0);
}

} // namespace tov
