/*
 * Builds an output picture by painting layers from back to front onto a black YUV 4:2:0 canvas.
 * render() first tries two shortcuts for a single opaque layer that fills the canvas, and
 * otherwise passes each visible layer to drawLayer(). That brings the picture to the canvas
 * format, applies the crop and picks a route: turn, scale and copy for opaque axis-aligned layers,
 * or per-pixel sampling for the rest. Transforms are in luma pixels throughout, so each route
 * derives the half-size chroma planes' positions itself.
 */
#include "platform/media/ffmpeg/Compositor.h"

#include "platform/media/VideoOrientation.h"
#include "platform/media/ffmpeg/PixelFormats.h"

#include <cmath>
#include <cstring>

namespace tov::ff {

namespace {

// Even a tiny nonzero value counts as a full 1 or -1, so the transform has to be snapped
// beforehand, as drawLayer() does.
int sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Copies src into dst turned by the signed permutation (ua ub uc ud): a source
// pixel centre p maps to U·p + offset, which lands the picture on [0, w'] × [0, h'].
template <typename Sample>
void remapPlane(const uint8_t* src, int srcStride, int w, int h, uint8_t* dst, int dstStride, int ua, int ub, int uc, int ud)
{
    // The turn swaps width and height when ua and ud are 0. Strides are in bytes while w and h
    // count samples, so one template serves 8-bit and 16-bit planes.
    int dw = std::abs(ua) * w + std::abs(uc) * h;
    int dh = std::abs(ub) * w + std::abs(ud) * h;
    // Offset: minus the smallest corner of U·[0,w]×[0,h].
    int ox = -(std::min(0, ua * w) + std::min(0, uc * h));
    // Example: a 4×2 plane with (ua ub uc ud) = (0 1 -1 0) becomes 2×4 with ox = 2 and oy = 0.
    // Output sample (0, 0) then gets px2 = 1 and py2 = 3, so it reads source (0, 1), the
    // bottom-left sample: a clockwise quarter turn.
    int oy = -(std::min(0, ub * w) + std::min(0, ud * h));
    for (int Y = 0; Y < dh; ++Y) {
        auto* out = reinterpret_cast<Sample*>(dst + Y * dstStride);
        for (int X = 0; X < dw; ++X) {
            // Doubled coordinates keep pixel centres integral: p = Uᵀ·(P − offset).
            int px2 = ua * (2 * X + 1 - 2 * ox) + ub * (2 * Y + 1 - 2 * oy);
            int py2 = uc * (2 * X + 1 - 2 * ox) + ud * (2 * Y + 1 - 2 * oy);
            // Both doubled values are odd, being twice an index plus 1, so the division is exact.
            int x = (px2 - 1) / 2, y = (py2 - 1) / 2;
            out[X] = reinterpret_cast<const Sample*>(src + y * srcStride)[x];
        }
    }
}

// Copies a plane to (x0, y0) on the destination, clipped on all four sides; the offset may be
// negative. With x0 = -3, w = 10 and dstW = 5, from is 3 and to is 8, so five samples land in
// columns 0 to 4. Samples are overwritten, never blended.
template <typename Sample>
void blitPlane(const uint8_t* src, int srcStride, int w, int h, uint8_t* dst, int dstStride, int dstW, int dstH, int x0, int y0)
{
    for (int y = std::max(0, -y0); y < h && y + y0 < dstH; ++y) {
        int from = std::max(0, -x0);
        int to = std::min(w, dstW - x0);
        // The column range is the same for every row, so an empty one ends the whole copy.
        if (to <= from)
            return;
        std::memcpy(dst + (y + y0) * dstStride + (from + x0) * int(sizeof(Sample)), src + y * srcStride + from * int(sizeof(Sample)), size_t(to - from) * sizeof(Sample));
    }
}

// Walks the canvas and looks up the source through the inverse transform, so each canvas sample is
// visited exactly once and enlarging leaves no holes.
template <typename Sample>
void samplePlane(const AVFrame* picture, AVFrame* canvas, int plane, const AffineTransform& inverse, float opacity)
{
    int chroma = plane ? 1 : 0;
    // Rounding up gives an odd size its last chroma column or row: a width of 5 has 3 chroma
    // samples.
    int cw = chroma ? (canvas->width + 1) / 2 : canvas->width;
    int ch = chroma ? (canvas->height + 1) / 2 : canvas->height;
    int pw = chroma ? (picture->width + 1) / 2 : picture->width;
    int ph = chroma ? (picture->height + 1) / 2 : picture->height;
    double scale = chroma ? 2.0 : 1.0;
    for (int Y = 0; Y < ch; ++Y) {
        auto* out = reinterpret_cast<Sample*>(canvas->data[plane] + Y * canvas->linesize[plane]);
        for (int X = 0; X < cw; ++X) {
            // Chroma positions are scaled up to luma pixels for the transform and back down
            // afterwards. Chroma column 3 has its centre at (3 + 0.5) · 2 = 7.
            Point p = inverse.apply(Point { (X + 0.5) * scale, (Y + 0.5) * scale });
            int x = int(std::floor(p.x / scale)), y = int(std::floor(p.y / scale));
            // Outside the picture the canvas keeps what lower layers drew.
            if (x < 0 || y < 0 || x >= pw || y >= ph)
                continue;
            Sample value = reinterpret_cast<const Sample*>(picture->data[plane] + y * picture->linesize[plane])[x];
            // Mixes with what is already on the canvas, which is why layers have to be drawn from
            // the bottom up. A canvas sample of 16 under a picture sample of 235 at opacity 0.5
            // gives 125.5, stored as 126.
            out[X] = opacity >= 1.f ? value : Sample(std::lround(out[X] * (1 - opacity) + value * opacity));
        }
    }
}

} // namespace

// The thread count goes to m_scaler alone; m_normalizer, which only changes pixel formats, keeps
// its default.
Compositor::Compositor(int width, int height, AVPixelFormat format, unsigned scalerThreads)
    : m_width(width)
    , m_height(height)
    , m_format(format)
    , m_scaler(scalerThreads)
{
}

ErrorOr<FramePtr> Compositor::render(const std::vector<Layer>& layers)
{
    // One opaque layer that already is the canvas: hand the decoded picture on as it is.
    if (layers.size() == 1 && layers[0].picture && layers[0].opacity >= 1.f && layers[0].transform.isIdentity() && !layers[0].crop) {
        const AVFrame* only = layers[0].picture;
        if (only->width == m_width && only->height == m_height && only->format == m_format) {
            FramePtr same = refFrame(only);
            if (!same)
                return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
            // Uses the matrix chosen by effectiveMatrix() instead of the raw field, as the other
            // two paths below also do.
            same->colorspace = FrameConverter::effectiveMatrix(only);
            return same;
        }
    }
    // One opaque layer scaled onto exactly the whole canvas (an export to a smaller
    // size): the scaled picture is the frame, without a canvas to clear and copy into.
    if (layers.size() == 1 && layers[0].picture && layers[0].opacity >= 1.f && !layers[0].crop && layers[0].picture->format == m_format) {
        const AVFrame* only = layers[0].picture;
        AffineTransform t = VideoOrientation::snapped(layers[0].transform);
        Rect placed = t.apply(Rect(0, 0, only->width, only->height));
        // Positive a and d with zero b and c rule out turns and flips, which the scaler cannot
        // perform. Edges are compared after rounding, so 1920×1080 scaled by 2/3 matches a
        // 1280×720 canvas despite floating-point error.
        bool scaleOnly = t.b == 0 && t.c == 0 && t.a > 0 && t.d > 0;
        if (scaleOnly && std::lround(placed.minX()) == 0 && std::lround(placed.minY()) == 0 && std::lround(placed.maxX()) == m_width
            && std::lround(placed.maxY()) == m_height) {
            ColorTarget keep { only->color_primaries, only->color_trc, FrameConverter::effectiveMatrix(only) };
            return m_scaler.convert(only, m_width, m_height, m_format, keep);
        }
    }
    FramePtr canvas = makeFrame();
    canvas->width = m_width;
    canvas->height = m_height;
    canvas->format = m_format;
    int ret = av_frame_get_buffer(canvas.get(), 32);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorOutOfMemory, "Cannot allocate a picture");
    // av_frame_get_buffer() does not clear its memory, and both uncovered areas and translucent
    // layers show what lies beneath.
    fillBlack(canvas.get());
    // Runs from last to first so that the first layer ends up on top. Layers without a picture or
    // with zero opacity are skipped.
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        if (layer->picture && layer->opacity > 0)
            TRY(drawLayer(canvas.get(), *layer));
    }
    // The canvas takes its colour tags from the bottom layer, the last in the vector. Without a
    // picture there, the tags are left unset by this step.
    if (!layers.empty() && layers.back().picture) {
        const AVFrame* first = layers.back().picture;
        canvas->color_primaries = first->color_primaries;
        canvas->color_trc = first->color_trc;
        canvas->colorspace = FrameConverter::effectiveMatrix(first);
    }
    return canvas;
}

// Prepares one layer and picks its drawing route. picture is redirected to the normalized and then
// the cropped frame, so both owners are declared at function level to stay alive until drawing is
// done.
ErrorOr<void> Compositor::drawLayer(AVFrame* canvas, const Layer& layer)
{
    const AVFrame* picture = layer.picture;
    FramePtr normalized;
    if (picture->format != m_format) {
        // Asks for the picture's own colours and size, so that this step changes only the pixel
        // format.
        ColorTarget keep { picture->color_primaries, picture->color_trc, FrameConverter::effectiveMatrix(picture) };
        normalized = TRY(m_normalizer.convert(picture, picture->width, picture->height, m_format, keep));
        picture = normalized.get();
    }
    AffineTransform t = layer.transform;
    FramePtr cropped;
    if (layer.crop) {
        // The part of the rectangle inside the picture; the rest of the layer shows nothing.
        Rect wanted = *layer.crop;
        // Edges are rounded, then clamped: on a picture 1920 wide, a crop from -10.4 to 200.6
        // becomes columns 0 up to 201.
        int left = std::max(0, int(std::lround(wanted.minX())));
        int top = std::max(0, int(std::lround(wanted.minY())));
        int right = std::min(picture->width, int(std::lround(wanted.maxX())));
        int bottom = std::min(picture->height, int(std::lround(wanted.maxY())));
        // A crop that misses the picture, or rounds to nothing, draws nothing and is not an error.
        if (right - left < 1 || bottom - top < 1)
            return {};
        // Cropping changes the frame's data pointers and size without copying pixels. It is done
        // on a separate reference because the layer's picture belongs to the caller.
        cropped = refFrame(picture);
        if (!cropped)
            return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
        cropped->crop_left = size_t(left);
        cropped->crop_top = size_t(top);
        // FFmpeg wants the amount removed from each side, not a coordinate: right = 1720 in a
        // width of 1920 gives 200.
        cropped->crop_right = size_t(picture->width - right);
        cropped->crop_bottom = size_t(picture->height - bottom);
        // Unaligned: an odd left edge is kept exactly for luma (chroma starts half a pixel early).
        int ret = av_frame_apply_cropping(cropped.get(), AV_FRAME_CROP_UNALIGNED);
        if (ret < 0)
            return errorFromAV(ret, kMediaErrorUnknown, "Cannot crop a picture");
        picture = cropped.get();
        // Pixel (0, 0) of the cropped picture used to be (left, top); without this move the layer
        // would shift on the canvas.
        t = t.translate(left, top);
    }
    // Rotations built from π/2 carry cos(π/2) ≈ 6e-17 instead of 0: snapped, they
    // take the exact remap below.
    t = VideoOrientation::snapped(t);
    // True for a pure scale or flip, or for the same combined with a quarter turn. A translucent
    // layer is sampled even when aligned, since blitPlane() cannot blend.
    bool axisAligned = (t.b == 0 && t.c == 0 && t.a != 0 && t.d != 0) || (t.a == 0 && t.d == 0 && t.b != 0 && t.c != 0);
    if (axisAligned && layer.opacity >= 1.f)
        return drawAxisAligned(canvas, picture, t);
    drawSampled(canvas, picture, t, layer.opacity);
    return {};
}

// Works in three steps: turn or flip by the signs of the transform, scale to the placed size, copy
// with clipping. Steps that would change nothing are skipped.
ErrorOr<void> Compositor::drawAxisAligned(AVFrame* canvas, const AVFrame* picture, const AffineTransform& t)
{
    bool wide = m_format == AV_PIX_FMT_YUV420P10LE;
    int ua = sign(t.a), ub = sign(t.b), uc = sign(t.c), ud = sign(t.d);
    FramePtr turned;
    const AVFrame* upright = picture;
    if (!(ua == 1 && ud == 1)) {
        turned = makeFrame();
        // For a quarter turn only ub and uc are nonzero, so 1920×1080 becomes 1080×1920.
        turned->width = std::abs(ua) * picture->width + std::abs(uc) * picture->height;
        turned->height = std::abs(ub) * picture->width + std::abs(ud) * picture->height;
        turned->format = m_format;
        int ret = av_frame_get_buffer(turned.get(), 32);
        if (ret < 0)
            return errorFromAV(ret, kMediaErrorOutOfMemory, "Cannot allocate a picture");
        for (int plane = 0; plane < 3; ++plane) {
            int w = plane ? (picture->width + 1) / 2 : picture->width;
            int h = plane ? (picture->height + 1) / 2 : picture->height;
            if (wide)
                remapPlane<uint16_t>(picture->data[plane], picture->linesize[plane], w, h, turned->data[plane], turned->linesize[plane], ua, ub, uc, ud);
            else
                remapPlane<uint8_t>(picture->data[plane], picture->linesize[plane], w, h, turned->data[plane], turned->linesize[plane], ua, ub, uc, ud);
        }
        // Carries the colour tags over, which the scaling step below reads from upright.
        av_frame_copy_props(turned.get(), picture);
        upright = turned.get();
    }
    // Takes the original picture's size, not the turned one, because t already contains the turn.
    Rect placed = t.apply(Rect(0, 0, picture->width, picture->height));
    int x0 = int(std::lround(placed.minX())), y0 = int(std::lround(placed.minY()));
    // The size is the difference of rounded edges, so neighbouring layers meet without gap or
    // overlap: edges 0, 640.5 and 1280 give widths 641 and 639.
    int width = int(std::lround(placed.maxX())) - x0, height = int(std::lround(placed.maxY())) - y0;
    if (width < 1 || height < 1)
        return {};
    FramePtr sized;
    if (width != upright->width || height != upright->height) {
        ColorTarget keep { upright->color_primaries, upright->color_trc, FrameConverter::effectiveMatrix(upright) };
        sized = TRY(m_scaler.convert(upright, width, height, m_format, keep));
        upright = sized.get();
    }
    // Chroma sits on even luma positions; an odd offset moves chroma by half a pixel.
    for (int plane = 0; plane < 3; ++plane) {
        int shift = plane ? 1 : 0;
        int w = plane ? (upright->width + 1) / 2 : upright->width;
        int h = plane ? (upright->height + 1) / 2 : upright->height;
        int cw = plane ? (canvas->width + 1) / 2 : canvas->width;
        int ch = plane ? (canvas->height + 1) / 2 : canvas->height;
        // The shift rounds down for negative offsets too: 5 becomes 2 and -3 becomes -2, where a
        // division would give -1.
        int px = plane ? (x0 >> shift) : x0, py = plane ? (y0 >> shift) : y0;
        if (wide)
            blitPlane<uint16_t>(upright->data[plane], upright->linesize[plane], w, h, canvas->data[plane], canvas->linesize[plane], cw, ch, px, py);
        else
            blitPlane<uint8_t>(upright->data[plane], upright->linesize[plane], w, h, canvas->data[plane], canvas->linesize[plane], cw, ch, px, py);
    }
    return {};
}

void Compositor::drawSampled(AVFrame* canvas, const AVFrame* picture, const AffineTransform& transform, float opacity)
{
    // FIXME: nearest-neighbour sampling; a bilinear or swscale-backed warp would
    // look better for free rotations, which no caller uses yet.
    AffineTransform inverse = transform.invert();
    // Each plane is sampled on its own grid with the same inverse, which keeps luma and chroma
    // aligned.
    for (int plane = 0; plane < 3; ++plane) {
        if (m_format == AV_PIX_FMT_YUV420P10LE)
            samplePlane<uint16_t>(picture, canvas, plane, inverse, opacity);
        else
            samplePlane<uint8_t>(picture, canvas, plane, inverse, opacity);
    }
}

} // namespace tov::ff
