/*
 * Builds colours from RGB, HSB or a white level, converts them back, and installs them as a cairo
 * source. Components pass through clamp01 before they are stored, so the stored values stay in
 * 0..1 and the getters need no range checks. A colour that holds an image takes a separate path:
 * its components stay at transparent black, the getters refuse it, and drawing, equality and text
 * look at the image instead.
 */
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tov {

namespace {

double clamp01(double v)
{
    // NaN clamps to 0 so that a bad computation never yields an undefined colour.
    if (!(v >= 0))
        return 0;
    // Positive infinity becomes 1 here; negative infinity was already turned into 0 above.
    return std::min(v, 1.0);
}

} // namespace

Color::Color(double red, double green, double blue, double alpha)
    : m_red(clamp01(red))
    , m_green(clamp01(green))
    , m_blue(clamp01(blue))
    , m_alpha(clamp01(alpha))
{
}

Color Color::fromRGBA(double red, double green, double blue, double alpha)
{
    return Color(red, green, blue, alpha);
}

Color Color::fromWhite(double white, double alpha)
{
    return Color(white, white, white, alpha);
}

Color Color::fromHSB(double hue, double saturation, double brightness, double alpha)
{
    // Hue wraps around the colour wheel: 1.0 is red again, as 0 is.
    double h = std::isfinite(hue) ? hue - std::floor(hue) : 0;
    const double s = clamp01(saturation);
    const double v = clamp01(brightness);
    if (s == 0)
        return Color(v, v, v, alpha);
    // The integer part of h picks one of six sectors and f is the position inside it. Hue 0.25
    // gives h = 1.5, so sector 1 with f = 0.5; at full saturation and brightness q is 0.5 and the
    // result is (0.5, 1, 0).
    h *= 6;
    // A tiny negative hue such as -1e-20 rounds to exactly 1.0 once its floor is subtracted, which
    // makes h 6. The min keeps that in the last sector, where f is 1 and q equals p, so the result
    // is still red.
    const int sector = std::min(static_cast<int>(h), 5);
    const double f = h - sector;
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0:
        return Color(v, t, p, alpha);
    case 1:
        return Color(q, v, p, alpha);
    case 2:
        return Color(p, v, t, alpha);
    case 3:
        return Color(p, q, v, alpha);
    case 4:
        return Color(t, p, v, alpha);
    default:
        return Color(v, p, q, alpha);
    }
}

Color Color::withPatternImage(std::shared_ptr<Image> image)
{
    Color c;
    c.m_patternImage = std::move(image);
    return c;
}

Color::HSBA Color::hsba() const
{
    const double maxC = std::max({ m_red, m_green, m_blue });
    const double minC = std::min({ m_red, m_green, m_blue });
    const double delta = maxC - minC;
    HSBA out;
    out.alpha = m_alpha;
    out.brightness = maxC;
    // Black has maxC 0, so it gets saturation 0 instead of a division by zero.
    out.saturation = maxC > 0 ? delta / maxC : 0;
    if (delta > 0) {
        double h;
        // The largest component sets the base position on the wheel and the other two the offset
        // from it. For (0, 0.5, 1) blue is largest, so h = 4 + (0 - 0.5) / 1 = 3.5, and the hue is
        // about 0.583.
        if (maxC == m_red)
            h = (m_green - m_blue) / delta;
        else if (maxC == m_green)
            h = 2 + (m_blue - m_red) / delta;
        else
            h = 4 + (m_red - m_green) / delta;
        h /= 6;
        // Reds that lean towards blue come out negative: (1, 0, 0.5) gives -0.083, which wraps to
        // 0.917.
        if (h < 0)
            h += 1;
        out.hue = h;
    }
    return out;
}

bool Color::getRed(double* red, double* green, double* blue, double* alpha) const
{
    if (isPattern())
        return false;
    if (red)
        *red = m_red;
    if (green)
        *green = m_green;
    if (blue)
        *blue = m_blue;
    if (alpha)
        *alpha = m_alpha;
    return true;
}

bool Color::getHue(double* hue, double* saturation, double* brightness, double* alpha) const
{
    if (isPattern())
        return false;
    const HSBA c = hsba();
    if (hue)
        *hue = c.hue;
    if (saturation)
        *saturation = c.saturation;
    if (brightness)
        *brightness = c.brightness;
    if (alpha)
        *alpha = c.alpha;
    return true;
}

bool Color::getWhite(double* white, double* alpha) const
{
    if (isPattern())
        return false;
    // The weights add up to 1, so a grey reads back as its own level; the clamp absorbs rounding
    // just above 1.
    if (white)
        *white = clamp01(0.299 * m_red + 0.587 * m_green + 0.114 * m_blue);
    if (alpha)
        *alpha = m_alpha;
    return true;
}

Color Color::withAlphaComponent(double alpha) const
{
    Color c = *this;
    // A pattern colour has no alpha of its own to change; it stays the same pattern.
    if (!isPattern())
        c.m_alpha = clamp01(alpha);
    return c;
}

void Color::setAsSource(cairo_t* cr) const
{
    if (!m_patternImage) {
        cairo_set_source_rgba(cr, m_red, m_green, m_blue, m_alpha);
        return;
    }
    // The tile is the upright image; its pixels map onto points through its scale.
    const std::shared_ptr<Image> tile = m_patternImage->normalized();
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile->cairoSurface());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t m;
    // A pattern matrix maps user space to pattern space, so the scale multiplies: at scale 2,
    // point 10 samples pixel 20 and a 40-pixel tile repeats every 20 points.
    cairo_matrix_init_scale(&m, tile->scale(), tile->scale());
    cairo_pattern_set_matrix(pattern, &m);
    cairo_set_source(cr, pattern);
    // The context holds its own reference by now, and the pattern holds one on the surface, so
    // both outlive this function's handles.
    cairo_pattern_destroy(pattern);
}

bool Color::operator==(const Color& other) const
{
    // Images are compared by pointer: two separate images with equal pixels differ, and a pattern
    // never equals a plain colour, not even transparent black.
    if (m_patternImage || other.m_patternImage)
        return m_patternImage == other.m_patternImage;
    return m_red == other.m_red && m_green == other.m_green && m_blue == other.m_blue && m_alpha == other.m_alpha;
}

std::string Color::toString() const
{
    char buf[96];
    if (m_patternImage) {
        const Size s = m_patternImage->size();
        std::snprintf(buf, sizeof buf, "pattern(%g x %g)", s.width, s.height);
    } else {
        std::snprintf(buf, sizeof buf, "rgba(%.3f, %.3f, %.3f, %.3f)", m_red, m_green, m_blue, m_alpha);
    }
    return buf;
}

} // namespace tov
