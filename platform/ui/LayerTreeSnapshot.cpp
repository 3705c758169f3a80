/*
 * Copies a layer tree into plain nodes and later paints those nodes into a pixel buffer. capture()
 * walks the layers once through captureNode(), which rasterises each layer's own drawing and sorts
 * its sublayers. render() clears the picture, builds the map from the root's bounds to pixels and
 * lets Renderer::draw() recurse, extending that map and the list of clip quads at each level.
 * Pixels are laid down by cairo when the map is affine and by an inverse-mapped loop when it has
 * perspective. Rendering only reads the nodes; its working state lives in parameters and locals.
 */
#include "platform/ui/LayerTreeSnapshot.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerRenderer.h"

#include <algorithm>
#include <array>
#include <cairo.h>
#include <cmath>
#include <cstring>

namespace tov {

namespace {

using Quad = std::array<Point, 4>;

// A picture to read: the frame handed in, or a kept drawing.
struct Source {
    // Borrowed, so the image or frame must outlive the painting. The stride is in bytes.
    const uint8_t* data { nullptr };
    int width { 0 };
    int height { 0 };
    int stride { 0 };
};

Source sourceOf(const Image& image) { return { image.data(), image.pixelWidth(), image.pixelHeight(), image.stride() }; }

// The surface uses the caller's buffer without copying it, so the buffer must outlive the surface,
// and the stride must be one that cairo accepts for ARGB32.
cairo_surface_t* surfaceFor(const uint8_t* data, int width, int height, int stride)
{
    // Read-only for sources: cairo only reads a surface it paints from.
    return cairo_image_surface_create_for_data(const_cast<uint8_t*>(data), CAIRO_FORMAT_ARGB32, width, height, stride);
}

Transform3D translation3D(Point p) { return Transform3D::makeTranslation(p.x, p.y, 0); }

// The cross product's sign tells on which side of an edge the point lies. For the square (0,0),
// (10,0), (10,10), (0,10), the point (5,5) gives 50 at each edge and is inside; (15,5) gives 50,
// then -50, and is outside. Comparing signs with each other, not with a fixed one, accepts either
// winding, which matters because flips reverse it.
bool inside(const Quad& quad, Point p)
{
    // Convex quads only (rectangles seen in front of the eye): the same side of every edge.
    int sign = 0;
    for (size_t i = 0; i < 4; ++i) {
        const Point& a = quad[i];
        const Point& b = quad[(i + 1) % 4];
        double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (cross == 0)
            continue;
        int s = cross > 0 ? 1 : -1;
        if (sign && s != sign)
            return false;
        sign = s;
    }
    return true;
}

// The source pixel at (u, v) in pixel-centre coordinates, bilinear, transparent
// outside, premultiplied B, G, R, A.
std::array<double, 4> sample(const Source& s, double u, double v)
{
    std::array<double, 4> out { 0, 0, 0, 0 };
    // floor, not a plain cast, since a cast would round -0.5 to 0 and pick the wrong neighbours.
    int x0 = int(std::floor(u)), y0 = int(std::floor(v));
    double fx = u - x0, fy = v - y0;
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            int x = x0 + dx, y = y0 + dy;
            if (x < 0 || y < 0 || x >= s.width || y >= s.height)
                continue;
            // At u = 2.25, column 2 weighs 0.75 and column 3 weighs 0.25. Neighbours outside the
            // picture are skipped without rescaling the rest, so edges fade out softly: u = -0.5
            // yields half of column 0.
            double weight = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
            const uint8_t* p = s.data + size_t(y) * size_t(s.stride) + size_t(x) * 4;
            for (int c = 0; c < 4; ++c)
                out[size_t(c)] += weight * p[c];
        }
    }
    return out;
}

// Holds what stays the same during one render, the media time and the placeholder's frame;
// whatever varies by layer is passed down through draw().
class Renderer {
public:
    Renderer(double time, const PixelsView& frame)
        : m_time(time)
        , m_frame(frame)
    {
    }

    // toPicture maps this node's bounds coordinates to picture pixels, yUp says whether y grows
    // upwards in them, and clips are quads already in picture pixels. Returning early for a hidden
    // or invisible node drops its sublayers too.
    void draw(const LayerTreeSnapshot::Node& node, const Homography& toPicture, bool yUp, const std::vector<Quad>& clips, PixelsView& target) const
    {
        const double opacity = node.valueAt(kMediaAnimationKeyPathOpacity, m_time);
        if (node.hidden || opacity < LayerRenderer::kInvisibleOpacity)
            return;
        // A layer with sublayers fades as one picture, so overlaps do not show through.
        const bool group = opacity < 1 && !node.sublayers.empty();
        std::vector<uint8_t> groupPixels;
        PixelsView groupView;
        if (group) {
            // The buffer has the target's size and stride, so toPicture and the clips hold in it
            // unchanged.
            groupPixels.assign(size_t(target.stride) * size_t(target.height), 0);
            groupView = { groupPixels.data(), target.width, target.height, target.stride };
        }
        PixelsView& into = group ? groupView : target;
        // Inside a group the opacity waits for the final paint; applying 0.5 here as well would
        // show the content at 0.25.
        const double contentAlpha = group ? 1.0 : opacity;

        const Rect& b = node.bounds;
        Source source;
        // With no frame, a placeholder has no content to fall back on, as captureNode() keeps none
        // for it; its sublayers are still drawn.
        if (node.isPlaceholder && m_frame.data)
            source = { m_frame.data, m_frame.width, m_frame.height, m_frame.stride };
        else if (node.content)
            source = sourceOf(*node.content);
        if (source.data && source.width > 0 && source.height > 0 && b.size.width > 0 && b.size.height > 0) {
            // Picture pixels to bounds points, upright in the bounds' own orientation.
            Homography toBounds;
            toBounds.m[0][0] = b.size.width / source.width;
            toBounds.m[0][2] = b.origin.x;
            // Row 0 of a picture is its top. With y up, 100 rows over a height of 50 from origin 0
            // map row 0 to y = 50 and the end of the last row to 0.
            toBounds.m[1][1] = (yUp ? -1 : 1) * b.size.height / source.height;
            toBounds.m[1][2] = yUp ? b.origin.y + b.size.height : b.origin.y;
            paint(into, source, toBounds.then(toPicture), contentAlpha, clips);
        }

        // A separate list, because masking to bounds limits the sublayers here while the node's
        // own content is painted with the inherited clips.
        std::vector<Quad> inner = clips;
        if (node.masksToBounds)
            inner.push_back({ toPicture.apply(b.origin), toPicture.apply({ b.maxX(), b.minY() }), toPicture.apply({ b.maxX(), b.maxY() }),
                toPicture.apply({ b.minX(), b.maxY() }) });
        const Point anchor { b.origin.x + node.anchorPoint.x * b.size.width, b.origin.y + node.anchorPoint.y * b.size.height };
        Transform3D around = Transform3D::identity();
        // Mirrors y within the bounds: with origin 0 and height 100, y = 10 becomes 90.
        if (node.geometryFlipped)
            around = Transform3D::makeScale(1, -1, 1).concat(Transform3D::makeTranslation(0, 2 * b.origin.y + b.size.height, 0));
        // Moving the anchor to the origin and back makes the sublayer transform act about the
        // anchor point.
        if (!node.sublayerTransform.isIdentity())
            around = around.concat(translation3D({ -anchor.x, -anchor.y })).concat(node.sublayerTransform).concat(translation3D(anchor));
        for (const auto& sublayer : node.sublayers) {
            const Rect& sb = sublayer.bounds;
            Point subAnchor { sb.origin.x + sublayer.anchorPoint.x * sb.size.width, sb.origin.y + sublayer.anchorPoint.y * sb.size.height };
            // The order matters: anchor to origin, own transform, move to the position, then the
            // parent's adjustments. Depth from a 3-D turn lasts until the parent's sublayer
            // transform has used it; after that only a plane map is passed down.
            Transform3D toSuper = translation3D({ -subAnchor.x, -subAnchor.y }).concat(sublayer.transformAt(m_time)).concat(translation3D(sublayer.position)).concat(around);
            // Each flipped ancestor toggles the direction, so two flips cancel out and contents
            // stay upright.
            draw(sublayer, toSuper.planeHomography().then(toPicture), yUp != node.geometryFlipped, inner, into);
        }

        // No clips here: they were applied while the group was filled.
        if (group)
            paint(target, { groupView.data, groupView.width, groupView.height, groupView.stride }, Homography(), opacity, {});
    }

private:
    static void paint(PixelsView& target, const Source& source, const Homography& map, double alpha, const std::vector<Quad>& clips)
    {
        if (map.isAffine())
            paintAffine(target, source, map.affinePart(), alpha, clips);
        else
            paintWarped(target, source, map, alpha, clips);
    }

    static void paintAffine(PixelsView& target, const Source& source, const AffineTransform& t, double alpha, const std::vector<Quad>& clips)
    {
        cairo_surface_t* surface = surfaceFor(target.data, target.width, target.height, target.stride);
        cairo_surface_t* picture = surfaceFor(source.data, source.width, source.height, source.stride);
        cairo_t* cr = cairo_create(surface);
        // The quads are in picture pixels, so they must be clipped before the context is
        // transformed. Successive clips intersect.
        for (const Quad& quad : clips) {
            cairo_move_to(cr, quad[0].x, quad[0].y);
            for (size_t i = 1; i < 4; ++i)
                cairo_line_to(cr, quad[i].x, quad[i].y);
            cairo_close_path(cr);
            cairo_clip(cr);
        }
        cairo_matrix_t m;
        cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
        cairo_transform(cr, &m);
        // Padding repeats the border pixels without end, so the source's rectangle has to bound
        // the paint. Padding itself keeps the bilinear filter from blending edges with
        // transparency.
        cairo_rectangle(cr, 0, 0, source.width, source.height);
        cairo_clip(cr);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint_with_alpha(cr, alpha);
        cairo_destroy(cr);
        cairo_surface_destroy(picture);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
    }

    // Each picture pixel looks up where it comes from through the inverse map.
    static void paintWarped(PixelsView& target, const Source& source, const Homography& map, double alpha, const std::vector<Quad>& clips)
    {
        const Quad corners { Point { 0, 0 }, Point { double(source.width), 0 }, Point { double(source.width), double(source.height) },
            Point { 0, double(source.height) } };
        // The box starts inverted and the corners widen it. For a layer wholly to the right of the
        // picture minX stays at the width, and the loops do not run.
        double minX = target.width, minY = target.height, maxX = 0, maxY = 0;
        for (const Point& c : corners) {
            // A corner behind the eye: the layer passes through the viewer; not drawn.
            if (map.w(c) <= 0)
                return;
            Point p = map.apply(c);
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
        auto inverse = map.inverted();
        if (!inverse)
            return; // edge-on: nothing to see
        int x0 = std::max(0, int(std::floor(minX))), y0 = std::max(0, int(std::floor(minY)));
        int x1 = std::min(target.width, int(std::ceil(maxX)) + 1), y1 = std::min(target.height, int(std::ceil(maxY)) + 1);
        for (int y = y0; y < y1; ++y) {
            uint8_t* row = target.data + size_t(y) * size_t(target.stride);
            for (int x = x0; x < x1; ++x) {
                Point centre { x + 0.5, y + 0.5 };
                bool clipped = false;
                for (const Quad& quad : clips)
                    clipped = clipped || !inside(quad, centre);
                if (clipped)
                    continue;
                // The map counts from pixel edges, sample() from pixel centres: the middle of the
                // first source pixel is 0.5 here and 0 there.
                Point uv = inverse->apply(centre);
                auto px = sample(source, uv.x - 0.5, uv.y - 0.5);
                double a = px[3] * alpha / 255.0;
                if (a <= 0)
                    continue;
                // Source-over on premultiplied values: an opaque pixel's 200 at alpha 0.5 over 100
                // gives 100 + 50 = 150.
                uint8_t* d = row + size_t(x) * 4;
                for (int c = 0; c < 4; ++c)
                    d[c] = uint8_t(std::clamp(std::lround(px[size_t(c)] * alpha + d[c] * (1 - a)), 0L, 255L));
            }
        }
    }

    double m_time;
    PixelsView m_frame;
};

// The layer's own drawing as an upright picture; null when it draws nothing.
std::shared_ptr<Image> captureContent(const Layer& layer, double scale)
{
    const Rect bounds = layer.bounds();
    // Only a bare layer without a view or background can hand over its contents image directly;
    // others have to be drawn.
    const bool plain = layer.className() == "Layer" && !layer.view();
    const bool background = layer.backgroundColor().isPattern() || layer.backgroundColor().alphaComponent() > 0;
    if (plain && !background) {
        if (!layer.contents())
            return nullptr;
        // A contents image keeps its own pixels.
        return layer.contents()->normalized();
    }
    // Rounded up so that a partly covered last pixel is kept: 10.2 points at scale 2 need 21
    // pixels.
    int width = int(std::ceil(bounds.size.width * scale)), height = int(std::ceil(bounds.size.height * scale));
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    // Brings the bounds' origin to pixel (0, 0), whatever the layer's scroll offset.
    cairo_translate(cr, -bounds.origin.x, -bounds.origin.y);
    LayerRenderer::drawBackgroundAndContent(cr, const_cast<Layer&>(layer));
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    auto image = Image::adoptSurface(surface, scale);
    return image.isError() ? nullptr : image.value();
}

// Takes the layer's set values, not its presentation values, because animations are evaluated at
// each render's time. Hidden and transparent layers are captured too; an animation may raise the
// opacity later.
LayerTreeSnapshot::Node captureNode(const Layer& layer, const Layer* placeholder, double scale)
{
    LayerTreeSnapshot::Node node;
    node.bounds = layer.bounds();
    node.position = layer.position();
    node.anchorPoint = layer.anchorPoint();
    node.transform = layer.transform();
    node.sublayerTransform = layer.sublayerTransform();
    node.opacity = layer.opacity();
    node.hidden = layer.isHidden();
    node.masksToBounds = layer.masksToBounds();
    node.geometryFlipped = layer.isGeometryFlipped();
    node.isPlaceholder = &layer == placeholder;
    // Copies, so that nothing the main thread does later reaches the renders.
    for (const auto& animation : layer.mediaAnimations())
        node.animations.push_back(std::make_shared<MediaAnimation>(*animation));
    if (!node.isPlaceholder)
        node.content = captureContent(layer, scale);
    std::vector<const Layer*> order;
    for (const auto& sublayer : layer.sublayers())
        order.push_back(sublayer.get());
    // Sorted once here, since nodes keep no z-position and draw() follows the list as it stands.
    // Ties keep sublayer order.
    std::stable_sort(order.begin(), order.end(), [](const Layer* a, const Layer* b) { return a->zPosition() < b->zPosition(); });
    for (const Layer* sublayer : order)
        node.sublayers.push_back(captureNode(*sublayer, placeholder, scale));
    return node;
}

} // namespace

// The node's opacity serves as the base value, which fits the key path draw() asks for.
double LayerTreeSnapshot::Node::valueAt(const std::string& keyPath, double time) const
{
    return MediaAnimation::valueOf(animations, keyPath, time, opacity);
}

Transform3D LayerTreeSnapshot::Node::transformAt(double time) const
{
    return MediaAnimation::transformOf(animations, time, transform);
}

std::shared_ptr<const LayerTreeSnapshot> LayerTreeSnapshot::capture(const Layer& root, const Layer* placeholder, double contentScale)
{
    // The constructor is private, so std::make_shared could not reach it.
    auto snapshot = std::shared_ptr<LayerTreeSnapshot>(new LayerTreeSnapshot());
    snapshot->m_root = captureNode(root, placeholder, contentScale > 0 ? contentScale : 1);
    return snapshot;
}

void LayerTreeSnapshot::render(PixelsView picture, double time, const PixelsView& frame) const
{
    // Cleared row by row, as the stride may exceed the width, and before the empty-bounds return,
    // so that an empty root still yields a transparent picture.
    for (int y = 0; y < picture.height; ++y)
        std::memset(picture.data + size_t(y) * size_t(picture.stride), 0, size_t(picture.width) * 4);
    const Rect& b = m_root.bounds;
    if (b.size.width <= 0 || b.size.height <= 0)
        return;
    // The root's bounds fill the picture, y up: its bottom edge is the picture's last row.
    Homography toPicture;
    // Bounds of 100 x 50 in a 200 x 100 picture scale by 2: y = 50 maps to row 0 and y = 0 to 100.
    // The root's own position and transform play no part.
    double sx = picture.width / b.size.width, sy = picture.height / b.size.height;
    toPicture.m[0][0] = sx;
    toPicture.m[0][2] = -b.origin.x * sx;
    toPicture.m[1][1] = -sy;
    toPicture.m[1][2] = (b.origin.y + b.size.height) * sy;
    Renderer renderer(time, frame);
    renderer.draw(m_root, toPicture, true, {}, picture);
}

} // namespace tov
