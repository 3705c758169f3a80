/*
 * Loads, wraps, transforms, draws and encodes bitmaps held in ARGB32 cairo surfaces. Encoded bytes
 * go through fromData() to a codec chosen by their content, while surfaces and raw pixels are
 * copied into a new surface that adoptSurface() takes over. Crops, resizes and re-orientations
 * pass through redraw(), which paints the stored bitmap upright into a fresh surface, and
 * mapFrames(), which repeats that for each animation frame. Scale and orientation are kept beside
 * the pixels and applied when sizes are computed or the image is drawn, so several images can
 * share one surface.
 */
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageDecodeCounter.h"
#include "platform/graphics/codec/CodecSupport.h"
#include "platform/graphics/codec/ImageCodecs.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace tov {

namespace {

// Files larger than this are not images we would decode (the pixel bounds would
// refuse them anyway); reading them whole would only waste memory.
constexpr int64_t kMaxImageFileBytes = 1LL << 30;

// Takes over the caller's reference: the surface is destroyed when the last handle to it goes.
Image::SurfaceHandle adopt(cairo_surface_t* surface)
{
    return Image::SurfaceHandle(surface, cairo_surface_destroy);
}

// NaN, infinite, zero and negative scales become 1, because sizes in points are found by dividing
// by the scale.
double sanitizedScale(double scale)
{
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

ErrorOr<std::vector<uint8_t>> readWholeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Error::fromErrno(errno, path);
    // Asking the open descriptor rather than the path means the checks apply to the very file that
    // is read, even if the path is replaced meanwhile.
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // Saved first, because close() may overwrite errno.
        const int err = errno;
        ::close(fd);
        return Error::fromErrno(err, path);
    }
    // st_size is a usable byte count only for a regular file, and it sizes the buffer below.
    if (!S_ISREG(st.st_mode) || st.st_size > kMaxImageFileBytes) {
        ::close(fd);
        return codec::imageError(S_ISREG(st.st_mode) ? ImageErrorCode::TooLarge : ImageErrorCode::UnknownFormat,
            "not an image file: " + path);
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        // read() may deliver less than asked, so each round continues after the bytes already
        // stored; a call interrupted by a signal is simply repeated.
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return Error::fromErrno(err, path);
        }
        if (n == 0)
            break; // The file shrank while we read it: decode what is there.
        done += static_cast<size_t>(n);
    }
    // Drops the zero-filled tail after an early end. A file that grew is read only up to the size
    // seen by fstat().
    bytes.resize(done);
    ::close(fd);
    return bytes;
}

// Draws `image`'s stored bitmap upright into a new surface of upright pixel size
// (or of targetWidth x targetHeight), offset by (-dx, -dy) in upright pixels.
ErrorOr<std::shared_ptr<Image>> redraw(const Image& image, int targetWidth, int targetHeight, double dx, double dy,
    double sx, double sy, double scale)
{
    cairo_surface_t* surface = TRY(codec::createArgbSurface(targetWidth, targetHeight));
    cairo_t* cr = cairo_create(surface);
    // Cairo applies the transform added last to the coordinates first: a stored pixel is turned
    // upright, then scaled, then shifted by the offset.
    cairo_translate(cr, -dx, -dy);
    cairo_scale(cr, sx, sy);
    const cairo_matrix_t m = orientationMatrix(image.orientation(), image.pixelWidth(), image.pixelHeight());
    cairo_transform(cr, &m);
    // The source is fixed to the user space in force when it is set, so this must follow the
    // transforms above.
    cairo_set_source_surface(cr, image.cairoSurface(), 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    // A pure re-orientation maps pixels one to one, so no filter may blur them.
    const bool exact = sx == 1 && sy == 1;
    cairo_pattern_set_filter(pattern, exact ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // SOURCE replaces the target pixels, alpha included, so nothing depends on what the surface
    // held before.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // The surface is handed over here whatever the outcome, so there is nothing left to destroy on
    // failure.
    return Image::adoptSurface(surface, scale, ImageOrientation::Up);
}

// Applies `transform` to a still image or to every frame of an animated one.
template <typename Transform>
ErrorOr<std::shared_ptr<Image>> mapFrames(const Image& image, Transform transform)
{
    // A failing frame ends the whole operation with its error; no partly transformed animation is
    // returned.
    if (!image.isAnimated())
        return transform(image);
    std::vector<std::shared_ptr<Image>> frames;
    frames.reserve(image.images().size());
    for (const auto& frame : image.images())
        frames.push_back(TRY(transform(*frame)));
    // One result per input frame keeps the count equal to the number of delays, which animated()
    // requires.
    return Image::animated(std::move(frames), image.frameDelays());
}

} // namespace

// Stores its arguments unchecked, so the callers validate the surface and sanitise the scale
// beforehand.
Image::Image(Token, SurfaceHandle surface, double scale, ImageOrientation orientation)
    : m_surface(std::move(surface))
    , m_scale(scale)
    , m_orientation(orientation)
{
}

ErrorOr<std::shared_ptr<Image>> Image::fromFile(const std::string& path, double scale)
{
    auto bytes = readWholeFile(path);
    if (bytes.isError())
        return bytes.releaseError();
    auto image = fromData(bytes.value(), scale);
    if (image.isError()) {
        Error error = image.releaseError();
        // Decoding sees only bytes, so its errors get the path added here; read errors were built
        // with it.
        error.userInfo[kFilePathErrorKey] = path;
        return error;
    }
    return image;
}

ErrorOr<std::shared_ptr<Image>> Image::fromData(std::span<const uint8_t> data, double scale)
{
    // Noted before the format is known, so data that turns out to be unrecognised is noted too.
    ImageDecodeCounter::noteDecode();
    scale = sanitizedScale(scale);
    // The bytes decide the format, so a wrong file extension does no harm.
    switch (codec::sniffImageFormat(data)) {
    case codec::ImageFormat::Jpeg:
        return codec::decodeJpeg(data, scale);
    case codec::ImageFormat::Png:
        return codec::decodePng(data, scale);
    case codec::ImageFormat::Gif:
        return codec::decodeGif(data, scale);
    case codec::ImageFormat::Heif:
        return codec::decodeHeif(data, scale);
    case codec::ImageFormat::Unknown:
        break;
    }
    return codec::imageError(ImageErrorCode::UnknownFormat, "the data is not a JPEG, PNG, GIF or HEIF image");
}

ErrorOr<std::shared_ptr<Image>> Image::adoptSurface(cairo_surface_t* surface, double scale, ImageOrientation orientation)
{
    if (!surface)
        return codec::imageError(ImageErrorCode::InvalidArgument, "no surface");
    // From here the handle owns the surface, so the error return below destroys it. The caller
    // must not use its own reference afterwards, even when this fails.
    SurfaceHandle handle = adopt(surface);
    // isOpaque() reads the pixels as four bytes each with an alpha byte, so any other surface type
    // or format is turned away.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE
        || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return codec::imageError(ImageErrorCode::InvalidArgument, "an image needs an ARGB32 image surface");
    // Completes pending drawing so that direct reads through data() see the final pixels.
    cairo_surface_flush(surface);
    return std::make_shared<Image>(Token {}, std::move(handle), sanitizedScale(scale), orientation);
}

// Copies the pixels: the source stays the caller's, and drawing on it later does not change the
// image.
ErrorOr<std::shared_ptr<Image>> Image::fromSurface(cairo_surface_t* source, double scale, ImageOrientation orientation)
{
    if (!source || cairo_surface_status(source) != CAIRO_STATUS_SUCCESS
        || cairo_surface_get_type(source) != CAIRO_SURFACE_TYPE_IMAGE)
        return codec::imageError(ImageErrorCode::InvalidArgument, "an image needs a cairo image surface");
    cairo_surface_flush(source);
    const int w = cairo_image_surface_get_width(source);
    const int h = cairo_image_surface_get_height(source);
    cairo_surface_t* surface = TRY(codec::createArgbSurface(w, h));
    cairo_t* cr = cairo_create(surface);
    if (cairo_image_surface_get_format(source) == CAIRO_FORMAT_RGB24) {
        // RGB24's unused byte is not alpha: paint it over opaque black.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    cairo_set_source_surface(cr, source, 0, 0);
    // Over the black just painted, RGB24 pixels end up with alpha 255. Other formats replace the
    // target outright, which keeps their own transparency.
    cairo_set_operator(cr, cairo_image_surface_get_format(source) == CAIRO_FORMAT_RGB24 ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return adoptSurface(surface, scale, orientation);
}

ErrorOr<std::shared_ptr<Image>> Image::fromPixels(int pixelWidth, int pixelHeight, const uint8_t* data, int stride,
    double scale, ImageOrientation orientation)
{
    // The stride may be larger than a row: 10 pixels need 40 bytes, and with a stride of 64 the
    // remaining 24 are skipped.
    if (!data || stride < pixelWidth * 4)
        return codec::imageError(ImageErrorCode::InvalidArgument, "pixel buffer missing or its stride too small");
    cairo_surface_t* surface = TRY(codec::createArgbSurface(pixelWidth, pixelHeight));
    uint8_t* dst = cairo_image_surface_get_data(surface);
    const int dstStride = cairo_image_surface_get_stride(surface);
    // Rows are copied one by one because cairo's stride can differ from the caller's. Nothing is
    // converted, so the data must already be in cairo's ARGB32 layout: premultiplied, in native
    // byte order.
    for (int y = 0; y < pixelHeight; ++y)
        std::memcpy(dst + static_cast<size_t>(y) * dstStride, data + static_cast<size_t>(y) * stride, static_cast<size_t>(pixelWidth) * 4);
    // Cairo must be told when pixels are written behind its back, or it may use stale cached
    // content.
    cairo_surface_mark_dirty(surface);
    return adoptSurface(surface, scale, orientation);
}

std::shared_ptr<Image> Image::withScaleAndOrientation(const std::shared_ptr<Image>& image, double scale,
    ImageOrientation orientation)
{
    if (!image)
        return nullptr;
    // The new image shares the bitmap, so this costs no pixel copy and leaves the original's scale
    // and orientation alone.
    auto copy = std::make_shared<Image>(Token {}, image->m_surface, sanitizedScale(scale), orientation);
    // Frames get the same scale and orientation. animated() stores no frame that is itself
    // animated, so the recursion goes one level deep.
    for (const auto& frame : image->m_frames)
        copy->m_frames.push_back(withScaleAndOrientation(frame, scale, orientation));
    copy->m_delays = image->m_delays;
    return copy;
}

std::shared_ptr<Image> Image::animated(std::vector<std::shared_ptr<Image>> frames, std::vector<double> delays)
{
    if (frames.empty() || frames.size() != delays.size())
        return nullptr;
    for (const auto& frame : frames) {
        if (!frame)
            return nullptr;
    }
    const Image& first = *frames.front();
    // The animation's own bitmap is its first frame, so sizes and drawing work as for a still
    // image. It is built before the loop below, which may replace that frame and release the
    // object `first` refers to.
    auto image = std::make_shared<Image>(Token {}, first.m_surface, first.m_scale, first.m_orientation);
    // A frame that is itself animated contributes its own first frame only.
    for (auto& frame : frames) {
        if (frame->isAnimated())
            frame = std::make_shared<Image>(Token {}, frame->m_surface, frame->m_scale, frame->m_orientation);
    }
    // An unusable delay becomes 0 instead of being dropped, which would break the pairing of
    // frames and delays.
    for (double& d : delays)
        d = std::isfinite(d) && d > 0 ? d : 0;
    image->m_frames = std::move(frames);
    image->m_delays = std::move(delays);
    return image;
}

std::shared_ptr<Image> Image::animated(std::vector<std::shared_ptr<Image>> frames, double duration)
{
    if (frames.empty())
        return nullptr;
    // The time is shared out evenly: 1.2 over 4 frames gives 0.3 each.
    const double each = std::isfinite(duration) && duration > 0 ? duration / static_cast<double>(frames.size()) : 0;
    std::vector<double> delays(frames.size(), each);
    return animated(std::move(frames), std::move(delays));
}

int Image::pixelWidth() const
{
    return cairo_image_surface_get_width(m_surface.get());
}

int Image::pixelHeight() const
{
    return cairo_image_surface_get_height(m_surface.get());
}

Size Image::pixelSize() const
{
    const double w = pixelWidth();
    const double h = pixelHeight();
    // A bitmap stored as 4000 x 3000 with an orientation that swaps the axes reports 3000 x 4000.
    return orientationSwapsAxes(m_orientation) ? Size { h, w } : Size { w, h };
}

Size Image::size() const
{
    const Size px = pixelSize();
    // At scale 2, 3000 pixels are 1500 points.
    return { px.width / m_scale, px.height / m_scale };
}

double Image::duration() const
{
    // The start value must be a double: with an int 0 the sum would be truncated at every step. A
    // still image has no delays and gives 0.
    return std::accumulate(m_delays.begin(), m_delays.end(), 0.0);
}

const uint8_t* Image::data() const
{
    return cairo_image_surface_get_data(m_surface.get());
}

int Image::stride() const
{
    return cairo_image_surface_get_stride(m_surface.get());
}

bool Image::isOpaque() const
{
    constexpr int alphaOffset = codec::argbOffsets().a;
    const int w = pixelWidth();
    const int h = pixelHeight();
    const uint8_t* base = data();
    // Stops at the first pixel that is not fully opaque, so only an opaque image costs a full
    // pass. Rows are found by stride because they may end in padding.
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = base + static_cast<size_t>(y) * stride();
        for (int x = 0; x < w; ++x) {
            if (row[4 * x + alphaOffset] != 255)
                return false;
        }
    }
    return true;
}

void Image::drawInRect(cairo_t* cr, const Rect& rect, double alpha) const
{
    const Rect r = rect.standardized();
    const Size px = pixelSize();
    // A zero scale would put the context into an error state that blocks later drawing too, so
    // this returns before touching it.
    if (r.isEmpty() || px.width <= 0 || px.height <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, r.origin.x, r.origin.y);
    // One unit now equals one upright pixel: an image 200 pixels wide in a rectangle 50 points
    // wide is scaled by 0.25. The axes scale separately, so the image is stretched to fill the
    // rectangle.
    cairo_scale(cr, r.size.width / px.width, r.size.height / px.height);
    const cairo_matrix_t m = orientationMatrix(m_orientation, pixelWidth(), pixelHeight());
    cairo_transform(cr, &m);
    cairo_set_source_surface(cr, cairoSurface(), 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    // Padding keeps the bilinear filter from fading the edge pixels into the
    // transparency outside the bitmap; the clip keeps the padding out of view.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // The orientation matrix is already in force, so the clip is given in stored pixels, with
    // width and height not swapped.
    cairo_rectangle(cr, 0, 0, pixelWidth(), pixelHeight());
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

std::shared_ptr<Image> Image::normalized() const
{
    // An upright image is returned as itself, without a copy. shared_from_this() needs the image
    // to be owned by a shared_ptr already.
    auto self = std::const_pointer_cast<Image>(shared_from_this());
    if (m_orientation == ImageOrientation::Up)
        return self;
    auto result = mapFrames(*this, [](const Image& frame) {
        // The upright size has its axes swapped where the orientation asks for it, so the turned
        // bitmap exactly fills the new surface.
        const Size px = frame.pixelSize();
        return redraw(frame, static_cast<int>(px.width), static_cast<int>(px.height), 0, 0, 1, 1, frame.scale());
    });
    // Only an allocation failure gets here; drawing the original still shows it right.
    return result.isError() ? self : result.releaseValue();
}

ErrorOr<std::shared_ptr<Image>> Image::cropped(const Rect& rectInPoints) const
{
    const Size px = pixelSize();
    const Rect bounds(0, 0, px.width, px.height);
    // Points become pixels before rounding, and integral() rounds outwards so that partly covered
    // pixels are kept. At scale 2, x 10.25 with width 5 spans 20.5 to 30.5 and becomes 20 to 31;
    // whatever lies outside the bitmap is then cut off.
    const Rect wanted = Rect(rectInPoints.origin.x * m_scale, rectInPoints.origin.y * m_scale,
        rectInPoints.size.width * m_scale, rectInPoints.size.height * m_scale)
                            .integral()
                            .intersection(bounds);
    if (wanted.isEmpty())
        return codec::imageError(ImageErrorCode::InvalidArgument, "the crop rectangle " + toString(rectInPoints) + " misses the image");
    // Every frame is cut with the same pixel rectangle, worked out from this image's own size and
    // scale.
    return mapFrames(*this, [&](const Image& frame) {
        return redraw(frame, static_cast<int>(wanted.width()), static_cast<int>(wanted.height()), wanted.minX(),
            wanted.minY(), 1, 1, frame.scale());
    });
}

ErrorOr<std::shared_ptr<Image>> Image::scaledTo(Size sizeInPoints, double scale) const
{
    const double s = scale > 0 && std::isfinite(scale) ? scale : m_scale;
    // Only whole pixels can be stored, so the resulting size may differ a little: 33.3 points at
    // scale 2 round to 67 pixels, which is 33.5 points.
    const double w = std::round(sizeInPoints.width * s);
    const double h = std::round(sizeInPoints.height * s);
    // Written as a negated test so that NaN is refused too; comparing with w < 1 would let it
    // through.
    if (!(w >= 1 && h >= 1))
        return codec::imageError(ImageErrorCode::InvalidArgument, "cannot scale an image to " + toString(sizeInPoints));
    // Must precede the casts to int below, which are undefined for values out of range.
    if (w > kMaxImageSide || h > kMaxImageSide)
        return codec::imageError(ImageErrorCode::TooLarge, "cannot scale an image to " + toString(sizeInPoints));
    return mapFrames(*this, [&](const Image& frame) {
        const Size px = frame.pixelSize();
        // Each axis has its own factor, so the aspect ratio is not kept: 100 x 50 pixels scaled to
        // 50 x 50 use 0.5 and 1.
        return redraw(frame, static_cast<int>(w), static_cast<int>(h), 0, 0, w / px.width, h / px.height, s);
    });
}

ErrorOr<std::vector<uint8_t>> Image::jpegData(double quality) const
{
    // The encoder receives only a surface, so the orientation is drawn into the pixels first. The
    // temporary image lives until the call returns, which keeps that surface valid.
    return codec::encodeJpeg(normalized()->cairoSurface(), quality);
}

ErrorOr<std::vector<uint8_t>> Image::pngData() const
{
    // An animated image yields its first frame only, since that is the surface it holds itself.
    return codec::encodePng(normalized()->cairoSurface());
}

} // namespace tov
