// Over 600 lines on purpose: damage, kept drawings, the per-frame budget and the
// compositing of a frame are one algorithm whose invariants span all of them.

#include "platform/ui/LayerCompositor.h"

#include "platform/ui/BackingStore.h"
#include "platform/ui/BackingStoreCache.h"
#include "platform/ui/Fingerprint.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerRenderer.h"
#include "platform/ui/ShadowPainter.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tov {

namespace {

// Matrices this close are the same (device pixels of a phone are far coarser), and a
// move this close to whole pixels is whole: what geometry in points becomes after a
// scale of 3 is seldom exact in binary.
constexpr double kSameMatrix = 1e-9;
constexpr double kWholePixel = 1e-6;
// Device boxes round outwards, but not for a coordinate within this of a whole pixel.
constexpr double kBoxSlack = 1e-7;
// A layer larger than this many frames' pixels is drawn each frame instead of kept
// (a photo zoomed in far), so that one layer cannot take the whole budget.
constexpr double kLargestKeptFrames = 1.5;
// Drawings smaller than this many pixels are not examined for opaque or empty
// pixels: they hide too little to pay for the look.
constexpr int64_t kSmallestExamined = 64 * 64;
// On a display, content that changed is drawn again within this much of a frame;
// past it, layers that still show their last drawing keep it until the next frame
// (a batch of new thumbnails spreads over a few frames instead of stalling one).
constexpr double kDefaultDisplayBudget = 0.006;

PixelRect deviceBox(const cairo_matrix_t& m, const Rect& r)
{
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (Point p : { Point { r.minX(), r.minY() }, Point { r.maxX(), r.minY() }, Point { r.minX(), r.maxY() }, Point { r.maxX(), r.maxY() } }) {
        cairo_matrix_transform_point(&m, &p.x, &p.y);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // Far outside any frame: nothing to keep.
    if (!(std::abs(minX) < 1e7 && std::abs(minY) < 1e7 && std::abs(maxX) < 1e7 && std::abs(maxY) < 1e7))
        return { 0, 0, 0, 0 };
    const int x0 = static_cast<int>(std::floor(minX + kBoxSlack)), y0 = static_cast<int>(std::floor(minY + kBoxSlack));
    const int x1 = static_cast<int>(std::ceil(maxX - kBoxSlack)), y1 = static_cast<int>(std::ceil(maxY - kBoxSlack));
    return { x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0) };
}

bool isAxisAligned(const cairo_matrix_t& m)
{
    return m.xy == 0 && m.yx == 0;
}

// The whole pixels inside the rectangle under an axis-aligned matrix.
PixelRect innerBox(const cairo_matrix_t& m, const Rect& r)
{
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    cairo_matrix_transform_point(&m, &x0, &y0);
    cairo_matrix_transform_point(&m, &x1, &y1);
    const int left = static_cast<int>(std::ceil(std::min(x0, x1) - kBoxSlack));
    const int top = static_cast<int>(std::ceil(std::min(y0, y1) - kBoxSlack));
    const int right = static_cast<int>(std::floor(std::max(x0, x1) + kBoxSlack));
    const int bottom = static_cast<int>(std::floor(std::max(y0, y1) + kBoxSlack));
    return { left, top, std::max(0, right - left), std::max(0, bottom - top) };
}

bool sameLinearPart(const cairo_matrix_t& a, const cairo_matrix_t& b)
{
    return std::abs(a.xx - b.xx) < kSameMatrix && std::abs(a.yx - b.yx) < kSameMatrix && std::abs(a.xy - b.xy) < kSameMatrix
        && std::abs(a.yy - b.yy) < kSameMatrix;
}

bool sameMatrix(const cairo_matrix_t& a, const cairo_matrix_t& b)
{
    return sameLinearPart(a, b) && std::abs(a.x0 - b.x0) < kSameMatrix && std::abs(a.y0 - b.y0) < kSameMatrix;
}

PixelRect offsetBy(PixelRect r, int dx, int dy)
{
    r.x += dx;
    r.y += dy;
    return r;
}

double cornerRadius(const Layer& layer)
{
    return layer.maskedCorners() ? layer.presentationDouble(AnimatableProperty::CornerRadius) : 0.0;
}

// The pixels of the rectangle, inset, that an antialiased edge of a path drawn along
// its outline cannot touch (none under a rotation).
PixelRect insideOf(const cairo_matrix_t& m, const Rect& r, double inset)
{
    if (!isAxisAligned(m) || r.width() <= 2 * inset || r.height() <= 2 * inset)
        return { 0, 0, 0, 0 };
    return innerBox(m, r.insetBy(inset, inset));
}

// Whether the drawing covers every pixel, or every pixel but its outer ring (edges at
// parts of pixels), with opaque colour; and whether it drew anything at all.
struct Coverage {
    bool empty { true };
    std::optional<PixelRect> opaque;
};

Coverage coverageOf(cairo_surface_t* surface, const PixelRect& rect)
{
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int w = rect.width, h = rect.height;
    bool all = true, inner = w > 2 && h > 2, empty = true;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        const bool edgeRow = y == 0 || y == h - 1;
        for (int x = 0; x < w; ++x) {
            const uint32_t alpha = row[x] >> 24;
            if (row[x])
                empty = false;
            if (alpha == 0xFF)
                continue;
            all = false;
            if (!edgeRow && x != 0 && x != w - 1)
                inner = false;
        }
        if (!empty && !all && !inner)
            break;
    }
    Coverage c;
    c.empty = empty;
    if (all)
        c.opaque = rect;
    else if (inner)
        c.opaque = PixelRect { rect.x + 1, rect.y + 1, w - 2, h - 2 };
    return c;
}

}

LayerCompositor::LayerCompositor(Placement placement)
    : m_placement(placement)
    , m_displayBudget(kDefaultDisplayBudget)
{
}

LayerCompositor::~LayerCompositor()
{
    if (m_frameBuffer)
        cairo_surface_destroy(m_frameBuffer);
}

const PixelRegion& LayerCompositor::renderFrame(Layer& root, const cairo_matrix_t& rootToDevice, int width, int height)
{
    if (!m_frameBuffer || cairo_image_surface_get_width(m_frameBuffer) != width || cairo_image_surface_get_height(m_frameBuffer) != height) {
        if (m_frameBuffer)
            cairo_surface_destroy(m_frameBuffer);
        m_frameBuffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, width), std::max(1, height));
        m_fullDamage = true;
    }
    const uint64_t displaysBefore = Layer::totalDisplayCount();
    std::swap(m_list, m_previous);
    build(root, rootToDevice, { 0, 0, width, height });
    if (m_fullDamage)
        m_damage = PixelRegion(m_frame);
    else
        m_damage = m_list.damageSince(m_previous);
    m_damage.intersect(m_frame);
    m_fullDamage = false;
    m_stats.drawnSteps = 0;
    if (!m_damage.isEmpty() && cairo_surface_status(m_frameBuffer) == CAIRO_STATUS_SUCCESS) {
        cairo_t* cr = cairo_create(m_frameBuffer);
        m_stats.drawnSteps = m_list.draw(cr, m_damage, true);
        cairo_destroy(cr);
        cairo_surface_flush(m_frameBuffer);
    }
    m_stats.steps = m_list.items().size();
    m_stats.displays = Layer::totalDisplayCount() - displaysBefore;
    m_stats.damagedPixels = m_damage.area();
    BackingStoreCache::shared().trim();
    return m_damage;
}

void LayerCompositor::render(cairo_t* cr, Layer& root)
{
    double sx = 1, sy = 1;
    cairo_surface_get_device_scale(cairo_get_target(cr), &sx, &sy);
    if (sx != 1 || sy != 1) {
        // Kept drawings are in device pixels; a scaled target's user space is not.
        LayerRenderer::render(cr, root);
        return;
    }
    cairo_matrix_t rootToDevice;
    cairo_get_matrix(cr, &rootToDevice);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    cairo_restore(cr);
    const PixelRect frame { static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
        static_cast<int>(std::ceil(x1) - std::floor(x0)), static_cast<int>(std::ceil(y1) - std::floor(y0)) };
    if (PixelRegion::isEmpty(frame))
        return;
    LayerCompositor compositor(Placement::Exact);
    compositor.build(root, rootToDevice, frame);
    cairo_save(cr);
    PixelRegion whole(frame);
    compositor.m_list.draw(cr, whole, false);
    cairo_restore(cr);
    BackingStoreCache::shared().trim();
}

void LayerCompositor::build(Layer& root, const cairo_matrix_t& rootToDevice, const PixelRect& frame)
{
    m_frame = frame;
    m_needsAnotherFrame = false;
    m_displaySeconds = 0;
    m_list.clear();
    BackingStoreCache::shared().beginFrame();
    walk(root, rootToDevice, -1, -1);
}

PixelRect LayerCompositor::clipBounds(int clip) const
{
    return clip < 0 ? m_frame : m_list.clip(clip)->bounds;
}

std::optional<PixelRect> LayerCompositor::clipInner(int clip) const
{
    return clip < 0 ? std::optional<PixelRect>(m_frame) : m_list.clip(clip)->inner;
}

uint64_t LayerCompositor::clipFingerprint(int clip) const
{
    return clip < 0 ? 0 : m_list.clip(clip)->fingerprint;
}

uint64_t LayerCompositor::groupKey(int group) const
{
    return group < 0 ? 0 : m_list.items()[static_cast<size_t>(group)].key;
}

void LayerCompositor::walk(Layer& layer, const cairo_matrix_t& parent, int clip, int group)
{
    if (layer.isHidden())
        return;
    const double opacity = layer.presentationOpacity();
    if (opacity < LayerRenderer::kInvisibleOpacity)
        return;
    const Rect bounds = layer.presentationBounds();
    const Point position = layer.presentationPosition();
    const AffineTransform transform = layer.presentationTransform();
    const Point anchor = layer.anchorPoint();
    // The same steps as the reference renderer's, so the matrices are the same to the bit.
    cairo_matrix_t m = parent;
    cairo_matrix_translate(&m, position.x, position.y);
    cairo_matrix_t t;
    cairo_matrix_init(&t, transform.a, transform.b, transform.c, transform.d, transform.tx, transform.ty);
    cairo_matrix_multiply(&m, &t, &m);
    cairo_matrix_translate(&m, -(bounds.origin.x + anchor.x * bounds.size.width), -(bounds.origin.y + anchor.y * bounds.size.height));

    const double shadowOpacity = layer.presentationDouble(AnimatableProperty::ShadowOpacity);
    if (shadowOpacity > 0)
        addShadow(layer, m, bounds, shadowOpacity * opacity, clip, group);

    const double borderWidth = layer.presentationDouble(AnimatableProperty::BorderWidth);
    const bool border = borderWidth > 0 && layer.borderColor().alphaComponent() > 0;
    const bool showsSublayers = std::any_of(layer.sublayers().begin(), layer.sublayers().end(), [](const auto& sub) {
        return !sub->isHidden() && sub->presentationOpacity() >= LayerRenderer::kInvisibleOpacity;
    });
    const int masksClip = layer.masksToBounds() ? addClip(layer, m, bounds, clip) : -1;
    const Content content = refreshContent(layer, m, bounds, masksClip >= 0 ? masksClip : clip, group);
    const bool grouped = opacity < 1 || layer.mask();
    // A fading layer that draws one thing only needs no group: that drawing takes
    // the opacity itself.
    const int ownDrawings = int(content.background) + int(content.kept || content.direct);
    const bool ownFade = grouped && !layer.mask() && !showsSublayers && !border && ownDrawings <= 1;
    int inner = group;
    int begin = -1;
    if (grouped && !ownFade) {
        DisplayList::Item item;
        item.kind = DisplayList::Kind::BeginGroup;
        item.layer = &layer;
        item.key = DisplayList::keyFor(layer, DisplayList::GroupSlot);
        item.clip = clip;
        item.group = group;
        item.matrix = m;
        item.alpha = opacity;
        Fingerprint f;
        f.add(opacity).add(m).add(clipFingerprint(clip)).add(groupKey(group));
        // A mask is drawn afresh with its group; its layers are not followed.
        if (layer.mask())
            f.add(BackingStoreCache::shared().currentFrame());
        item.fingerprint = f.value();
        begin = m_list.add(item);
        inner = begin;
    }
    addContent(layer, content, m, bounds, ownFade ? opacity : 1.0, clip, inner);

    const int subClip = masksClip >= 0 ? masksClip : clip;
    if (showsSublayers && !PixelRegion::isEmpty(clipBounds(subClip))) {
        std::vector<Layer*> order;
        order.reserve(layer.sublayers().size());
        for (const auto& sublayer : layer.sublayers())
            order.push_back(sublayer.get());
        std::stable_sort(order.begin(), order.end(), [](Layer* a, Layer* b) { return a->zPosition() < b->zPosition(); });
        for (Layer* sublayer : order)
            walk(*sublayer, m, subClip, inner);
    }
    if (border)
        addBorder(layer, m, bounds, clip, inner);

    if (begin >= 0) {
        const int last = static_cast<int>(m_list.items().size()) - 1;
        if (last == begin) {
            m_list.truncate(begin);
            return;
        }
        PixelRect covered { 0, 0, 0, 0 };
        for (int i = begin + 1; i <= last; ++i)
            covered = PixelRegion::bounding(covered, m_list.items()[static_cast<size_t>(i)].bounds);
        DisplayList::Item end;
        end.kind = DisplayList::Kind::EndGroup;
        end.layer = &layer;
        end.key = DisplayList::keyFor(layer, DisplayList::GroupSlot);
        end.group = group;
        end.partner = begin;
        const int endIndex = m_list.add(end);
        m_list.item(begin).partner = endIndex;
        m_list.item(begin).bounds = covered;
    }
}

int LayerCompositor::addClip(Layer& layer, const cairo_matrix_t& matrix, const Rect& bounds, int parent)
{
    DisplayList::Clip c;
    c.parent = parent;
    c.layer = &layer;
    c.matrix = matrix;
    c.rect = bounds;
    const PixelRect outer = deviceBox(matrix, bounds);
    c.bounds = PixelRegion::intersection(outer, clipBounds(parent));
    const double radius = cornerRadius(layer);
    if (radius <= 0 && isAxisAligned(matrix)) {
        c.ownInner = innerBox(matrix, bounds);
        c.pixelAligned = PixelRegion::same(outer, *c.ownInner);
        if (const std::optional<PixelRect> above = clipInner(parent))
            c.inner = PixelRegion::intersection(*above, *c.ownInner);
    }
    Fingerprint f;
    f.add(clipFingerprint(parent)).add(layer.serial()).add(matrix).add(bounds).add(radius).add(static_cast<uint64_t>(layer.maskedCorners()));
    c.fingerprint = f.value();
    return m_list.addClip(c);
}

void LayerCompositor::addBorder(Layer& layer, const cairo_matrix_t& matrix, const Rect& bounds, int clip, int group)
{
    DisplayList::Item item;
    item.kind = DisplayList::Kind::Border;
    item.inside = insideOf(matrix, bounds, layer.presentationDouble(AnimatableProperty::BorderWidth) + cornerRadius(layer) + 1);
    item.layer = &layer;
    item.key = DisplayList::keyFor(layer, DisplayList::BorderSlot);
    item.clip = clip;
    item.group = group;
    item.matrix = matrix;
    item.color = layer.borderColor();
    const PixelRect box = deviceBox(matrix, bounds.insetBy(-1, -1));
    item.bounds = PixelRegion::intersection(box, clipBounds(clip));
    if (PixelRegion::isEmpty(item.bounds))
        return;
    Fingerprint f;
    f.add(matrix).add(bounds).add(item.color).add(layer.presentationDouble(AnimatableProperty::BorderWidth)).add(cornerRadius(layer));
    f.add(static_cast<uint64_t>(layer.maskedCorners())).add(clipFingerprint(clip)).add(groupKey(group));
    item.fingerprint = f.value();
    m_list.add(item);
}

bool LayerCompositor::place(BackingStore& store, const cairo_matrix_t& matrix, DisplayList::Item& item)
{
    const bool settled = store.placedBefore && sameMatrix(store.lastPlacement, matrix);
    if (!sameLinearPart(store.matrix, matrix)) {
        if (m_placement == Placement::Exact || settled)
            return false;
        // While a scale or rotation changes: the kept pixels, transformed.
        cairo_matrix_t inverse = matrix;
        if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS)
            return false;
        cairo_matrix_t source;
        cairo_matrix_multiply(&source, &inverse, &store.matrix);
        source.x0 -= store.rect.x;
        source.y0 -= store.rect.y;
        item.sourceMatrix = source;
        m_needsAnotherFrame = true;
        return true;
    }
    const double fx = matrix.x0 - store.matrix.x0, fy = matrix.y0 - store.matrix.y0;
    const long dx = std::lround(fx), dy = std::lround(fy);
    const bool whole = std::abs(fx - static_cast<double>(dx)) < kWholePixel && std::abs(fy - static_cast<double>(dy)) < kWholePixel;
    if (!whole) {
        if (m_placement == Placement::Exact || settled)
            return false;
        m_needsAnotherFrame = true;
    }
    item.x = store.rect.x + static_cast<int>(dx);
    item.y = store.rect.y + static_cast<int>(dy);
    return true;
}

void LayerCompositor::addShadow(Layer& layer, const cairo_matrix_t& matrix, const Rect& bounds, double alpha, int clip, int group)
{
    if (!layer.m_shadowStore)
        layer.m_shadowStore = std::make_unique<BackingStore>();
    BackingStore& store = *layer.m_shadowStore;
    const std::optional<BezierPath>& path = layer.shadowPath();
    Fingerprint f;
    f.add(path.has_value()).add(layer.m_shadowPathVersion).add(layer.shadowOffset()).add(layer.shadowRadius());
    if (!path)
        f.add(bounds).add(cornerRadius(layer)).add(static_cast<uint64_t>(layer.maskedCorners()));
    const uint64_t fingerprint = f.value();

    DisplayList::Item item;
    item.kind = DisplayList::Kind::Shadow;
    bool placed = store.valid && store.fingerprint == fingerprint && sameLinearPart(store.matrix, matrix) && place(store, matrix, item);
    if (!placed) {
        const BezierPath silhouette = path ? *path : LayerRenderer::roundedBounds(layer, bounds);
        ShadowPainter::Mask mask = ShadowPainter::makeMask(matrix, silhouette.bounds(), layer.shadowOffset(), layer.shadowRadius(),
            [&](cairo_t* sc) {
                silhouette.addToCairo(sc);
                cairo_set_fill_rule(sc, toCairo(silhouette.fillRule));
                cairo_fill(sc);
            });
        store.adopt(mask.surface);
        store.drewContent = mask.surface != nullptr;
        if (mask.surface)
            store.rect = { mask.x, mask.y, cairo_image_surface_get_width(mask.surface), cairo_image_surface_get_height(mask.surface) };
        store.matrix = matrix;
        store.fingerprint = fingerprint;
        store.valid = true;
        ++store.version;
        item.x = store.rect.x;
        item.y = store.rect.y;
    }
    store.lastUsedFrame = BackingStoreCache::shared().currentFrame();
    store.lastPlacement = matrix;
    store.placedBefore = true;
    if (!store.drewContent)
        return;
    item.layer = &layer;
    item.key = DisplayList::keyFor(layer, DisplayList::ShadowSlot);
    item.clip = clip;
    item.group = group;
    item.store = &store;
    item.color = layer.shadowColor();
    item.alpha = alpha;
    item.bounds = PixelRegion::intersection({ item.x, item.y, store.rect.width, store.rect.height }, clipBounds(clip));
    if (PixelRegion::isEmpty(item.bounds))
        return;
    Fingerprint g;
    g.add(store.version).add(item.x).add(item.y).add(item.color).add(alpha).add(clipFingerprint(clip)).add(groupKey(group));
    item.fingerprint = g.value();
    m_list.add(item);
}

LayerCompositor::Content LayerCompositor::refreshContent(Layer& layer, const cairo_matrix_t& matrix, const Rect& bounds, int clip, int group)
{
    Content content;
    const AnimatableValue bg = layer.presentationValue(AnimatableProperty::BackgroundColor);
    content.backgroundColor = std::get<Color>(bg);
    const bool showsBackground = content.backgroundColor.isPattern() || content.backgroundColor.alphaComponent() > 0;
    content.background = showsBackground && !PixelRegion::isEmpty(PixelRegion::intersection(deviceBox(matrix, bounds), clipBounds(clip)));

    const Rect extents = layer.view() ? bounds : layer.contentExtents();
    content.box = deviceBox(matrix, extents);
    if (PixelRegion::isEmpty(PixelRegion::intersection(content.box, clipBounds(clip))))
        return content;

    const double largest = kLargestKeptFrames * static_cast<double>(m_frame.width) * static_cast<double>(m_frame.height);
    if (static_cast<double>(content.box.width) * static_cast<double>(content.box.height) > largest) {
        // Drawn with its background each frame.
        layer.m_contentStore.reset();
        layer.m_needsDisplay = false;
        content.direct = true;
        content.background = false;
        return content;
    }

    // The clips on the way to the group (or the frame). One that cuts pixels in part
    // is applied while the content is drawn, as the reference renderer does, so that
    // an edge the content shares with it is not cut twice; the kept drawing then
    // depends on where that clip is. Rectangles on whole pixels clip as it is placed.
    const int stopAt = group >= 0 ? m_list.item(group).clip : -1;
    std::vector<int> drawnClips;
    std::vector<int> placedClips;
    for (int c = clip; c >= 0 && c != stopAt; c = m_list.clip(c)->parent) {
        const DisplayList::Clip& node = *m_list.clip(c);
        if (node.ownInner && PixelRegion(*node.ownInner).contains(content.box))
            continue;
        (node.pixelAligned ? placedClips : drawnClips).push_back(c);
    }
    std::reverse(drawnClips.begin(), drawnClips.end());
    std::reverse(placedClips.begin(), placedClips.end());
    const bool clipsToBounds = layer.view() && !(isAxisAligned(matrix) && [&] {
        const PixelRect inside = innerBox(matrix, bounds);
        return PixelRegion::same(inside, content.box);
    }());

    Fingerprint f;
    // Whether a view's bounds cut pixels follows from where it is drawn, as the
    // placement does, so it is no part of the fingerprint.
    f.add(bounds.size).add(Layer::displayGeneration()).add(layer.contentFingerprint());
    // Where the drawn clips are, relative to the layer, to a millionth of a pixel.
    auto quantized = [](double v) { return static_cast<uint64_t>(std::llround(v * 1e6)); };
    for (int c : drawnClips) {
        const DisplayList::Clip& node = *m_list.clip(c);
        f.add(node.layer->serial()).add(node.rect).add(cornerRadius(*node.layer)).add(static_cast<uint64_t>(node.layer->maskedCorners()));
        f.add(quantized(node.matrix.xx)).add(quantized(node.matrix.yx)).add(quantized(node.matrix.xy)).add(quantized(node.matrix.yy));
        f.add(quantized(node.matrix.x0 - matrix.x0)).add(quantized(node.matrix.y0 - matrix.y0));
    }
    // Content is drawn in bounds coordinates, so a scroll (a new bounds origin) moves
    // what a layer draws at fixed coordinates: kept content is drawn again then. A
    // layer that drew nothing (a scroll view's own layer) is not asked again.
    const uint64_t sized = f.value();
    const uint64_t fingerprint = f.add(bounds.origin.x).add(bounds.origin.y).value();
    if (!layer.m_contentStore)
        layer.m_contentStore = std::make_unique<BackingStore>();
    BackingStore& store = *layer.m_contentStore;
    bool current = store.valid && !layer.m_needsDisplay && store.fingerprint == (store.drewContent ? fingerprint : sized);
    if (current && store.drawnEachFrame) {
        content.direct = true;
        content.background = false;
        return content;
    }
    if (current && store.drewContent)
        current = place(store, matrix, content.placement);
    if (!current && m_placement == Placement::Nearest && m_displaySeconds > m_displayBudget && store.drewContent
        && store.surface() && store.rect.width == content.box.width && store.rect.height == content.box.height
        && sameLinearPart(store.matrix, matrix)) {
        // Out of time this frame: the last drawing, at the nearest pixel, for now.
        content.placement = {};
        const double fx = matrix.x0 - store.matrix.x0, fy = matrix.y0 - store.matrix.y0;
        content.placement.x = store.rect.x + static_cast<int>(std::lround(fx));
        content.placement.y = store.rect.y + static_cast<int>(std::lround(fy));
        m_needsAnotherFrame = true;
        current = true;
    }
    if (!current) {
        content.placement = {};
        const auto started = std::chrono::steady_clock::now();
        const bool displayed = display(layer, store, matrix, content.box, fingerprint, sized, drawnClips, clipsToBounds ? &bounds : nullptr);
        // At least a little, so that a zero budget lets one layer through per frame.
        m_displaySeconds += std::max(1e-9, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        if (!displayed) {
            // No memory for the surface: drawn directly this frame.
            content.direct = true;
            content.background = false;
            return content;
        }
        if (store.drawnEachFrame) {
            content.direct = true;
            content.background = false;
            return content;
        }
        content.placement.x = store.rect.x;
        content.placement.y = store.rect.y;
    }
    store.lastUsedFrame = BackingStoreCache::shared().currentFrame();
    store.lastPlacement = matrix;
    store.placedBefore = true;
    content.kept = store.drewContent;
    if (!content.kept)
        return content;
    // The clips applied as it is placed, in a chain of their own below the group's.
    content.placedClip = stopAt;
    for (int c : placedClips) {
        DisplayList::Clip copy = *m_list.clip(c);
        copy.parent = content.placedClip;
        content.placedClip = m_list.addClip(copy);
    }
    if (content.placement.sourceMatrix) {
        // Moved by a scale or rotation: the kept pixels are not clipped exactly anyway.
        for (int c : drawnClips) {
            DisplayList::Clip copy = *m_list.clip(c);
            copy.parent = content.placedClip;
            content.placedClip = m_list.addClip(copy);
        }
    }
    content.cullBounds = clipBounds(clip);
    content.occlusionLimit = clipInner(clip);
    if (content.occlusionLimit && clipsToBounds)
        content.occlusionLimit = isAxisAligned(matrix) ? std::optional(PixelRegion::intersection(*content.occlusionLimit, innerBox(matrix, bounds))) : std::nullopt;
    return content;
}

void LayerCompositor::addContent(Layer& layer, const Content& content, const cairo_matrix_t& matrix, const Rect& bounds, double alpha,
    int clip, int group)
{
    DisplayList::Item item;
    item.layer = &layer;
    item.clip = clip;
    item.group = group;
    item.matrix = matrix;
    item.alpha = alpha;

    if (content.direct) {
        item.kind = DisplayList::Kind::Direct;
        item.key = DisplayList::keyFor(layer, DisplayList::ContentSlot);
        item.bounds = PixelRegion::intersection(PixelRegion::bounding(content.box, deviceBox(matrix, bounds)), clipBounds(clip));
        item.inside = insideOf(matrix, bounds, cornerRadius(layer) + 1);
        Fingerprint f;
        f.add(static_cast<uint64_t>(item.kind)).add(bounds).add(content.backgroundColor).add(cornerRadius(layer)).add(layer.masksToBounds());
        f.add(layer.m_contentVersion).add(layer.contentFingerprint()).add(Layer::displayGeneration()).add(matrix).add(alpha);
        f.add(clipFingerprint(clip)).add(groupKey(group));
        item.fingerprint = f.value();
        if (!PixelRegion::isEmpty(item.bounds))
            m_list.add(item);
        return;
    }

    if (content.background) {
        item.kind = DisplayList::Kind::Fill;
        item.key = DisplayList::keyFor(layer, DisplayList::BackgroundSlot);
        item.color = content.backgroundColor;
        item.inside = insideOf(matrix, bounds, cornerRadius(layer));
        item.bounds = PixelRegion::intersection(deviceBox(matrix, bounds), clipBounds(clip));
        Fingerprint f;
        f.add(matrix).add(bounds).add(item.color).add(cornerRadius(layer)).add(static_cast<uint64_t>(layer.maskedCorners()));
        f.add(alpha).add(clipFingerprint(clip)).add(groupKey(group));
        item.fingerprint = f.value();
        const std::optional<PixelRect> inner = clipInner(clip);
        if (alpha >= 1 && !item.color.isPattern() && item.color.alphaComponent() >= 1 && cornerRadius(layer) <= 0 && isAxisAligned(matrix) && inner)
            item.occludes = PixelRegion::intersection(innerBox(matrix, bounds), *inner);
        m_list.add(item);
        item.occludes.reset();
    }

    if (!content.kept)
        return;
    BackingStore& store = *layer.m_contentStore;
    item.kind = DisplayList::Kind::Store;
    item.key = DisplayList::keyFor(layer, DisplayList::ContentSlot);
    item.clip = content.placedClip;
    item.store = &store;
    item.x = content.placement.x;
    item.y = content.placement.y;
    item.sourceMatrix = content.placement.sourceMatrix;
    const PixelRect placedBox = item.sourceMatrix ? content.box : PixelRect { item.x, item.y, store.rect.width, store.rect.height };
    item.bounds = PixelRegion::intersection(placedBox, content.cullBounds);
    if (PixelRegion::isEmpty(item.bounds))
        return;
    Fingerprint f;
    f.add(store.version).add(item.x).add(item.y).add(alpha).add(clipFingerprint(item.clip)).add(groupKey(group));
    if (item.sourceMatrix)
        f.add(*item.sourceMatrix);
    item.fingerprint = f.value();
    if (alpha >= 1 && !item.sourceMatrix && store.opaqueRect && content.occlusionLimit)
        item.occludes = PixelRegion::intersection(offsetBy(*store.opaqueRect, item.x - store.rect.x, item.y - store.rect.y), *content.occlusionLimit);
    m_list.add(item);
}

bool LayerCompositor::display(Layer& layer, BackingStore& store, const cairo_matrix_t& matrix, const PixelRect& box, uint64_t fingerprint,
    uint64_t emptyFingerprint, const std::vector<int>& clips, const Rect* viewBounds)
{
    cairo_t* cr = nullptr;
    cairo_surface_t* surface = nullptr;
    cairo_surface_t* scratch = nullptr;
    // The surface is made when the content first draws, so that a layer drawing
    // nothing keeps nothing. It holds the content alone (the background is filled
    // as it is placed), cut by the clips that cut pixels in part.
    auto makeTarget = [&]() -> cairo_t* {
        surface = store.allocate(CAIRO_FORMAT_ARGB32, box.width, box.height);
        if (!surface) {
            scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
            cr = cairo_create(scratch);
            return cr;
        }
        cr = cairo_create(surface);
        // The clips in the reference renderer's order: ancestors' (outermost first),
        // the layer's masksToBounds among them, then a view's bounds.
        for (int c : clips) {
            const DisplayList::Clip& node = *m_list.clip(c);
            cairo_matrix_t at = node.matrix;
            at.x0 -= box.x;
            at.y0 -= box.y;
            cairo_set_matrix(cr, &at);
            LayerRenderer::roundedBounds(*node.layer, node.rect).addToCairo(cr);
            cairo_clip(cr);
        }
        cairo_matrix_t local = matrix;
        local.x0 -= box.x;
        local.y0 -= box.y;
        cairo_set_matrix(cr, &local);
        if (viewBounds) {
            cairo_rectangle(cr, viewBounds->origin.x, viewBounds->origin.y, viewBounds->size.width, viewBounds->size.height);
            cairo_clip(cr);
        }
        return cr;
    };
    bool translucent = false;
    {
        GraphicsContext context(makeTarget);
        layer.drawInContext(context);
        translucent = context.paintedTranslucently();
    }
    layer.didDisplay();
    if (cr)
        cairo_destroy(cr);
    if (scratch) {
        // No memory for the surface: the caller draws the layer directly.
        cairo_surface_destroy(scratch);
        store.release();
        return false;
    }
    std::optional<PixelRect> opaque;
    bool drew = surface != nullptr && !translucent;
    if (drew && static_cast<int64_t>(box.width) * box.height >= kSmallestExamined) {
        const Coverage coverage = coverageOf(surface, box);
        drew = !coverage.empty;
        opaque = coverage.opaque;
    }
    if (!drew)
        store.release();
    store.drewContent = drew;
    store.drawnEachFrame = translucent;
    store.opaqueRect = drew ? opaque : std::nullopt;
    store.rect = box;
    store.matrix = matrix;
    store.fingerprint = drew ? fingerprint : emptyFingerprint;
    store.valid = true;
    ++store.version;
    return true;
}

} // namespace tov
