#pragma once

// An immutable bitmap with a scale (pixels per point: 1, 2 or 3) and an orientation
// (how to turn the stored pixels upright), possibly animated (a list of frames with
// their delays). Pixels are premultiplied BGRA, 8 bits each, in a cairo ARGB32 image
// surface (native-endian 32-bit words, so B, G, R, A in memory on little-endian
// machines). Images are shared through shared_ptr and may be read from any thread;
// nobody writes to the pixels after creation.

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/ImageOrientation.h"

#include <cairo.h>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tov {

// Errors of decoding and encoding images.
inline constexpr const char* kImageErrorDomain = "TOVImageErrorDomain";
enum class ImageErrorCode : int64_t {
    UnknownFormat = 1, // the bytes are none of JPEG, PNG, GIF or HEIF
    CorruptData = 2, // the format was recognised but the data does not decode
    TooLarge = 3, // more pixels than kMaxImagePixels, or a side over kMaxImageSide
    EncodeFailed = 4,
    InvalidArgument = 5, // an empty crop or target size, a null surface
};

// Bounds on decoded images, so that a hostile header cannot make us allocate
// gigabytes: a 108-megapixel phone photo fits, a 65535 x 65535 claim does not.
// The side bound is cairo's own limit on image surfaces.
inline constexpr int64_t kMaxImagePixels = 128LL * 1024 * 1024;
inline constexpr int kMaxImageSide = 32767;

class Image : public std::enable_shared_from_this<Image> {
public:
    // Decodes JPEG (with its EXIF orientation), PNG, GIF (all frames and delays) or
    // HEIF/HEIC (libheif's rotation and mirror boxes applied, so the result is Up).
    // The format is recognised from the bytes, never from the file name.
    static ErrorOr<std::shared_ptr<Image>> fromFile(const std::string& path, double scale = 1.0);
    static ErrorOr<std::shared_ptr<Image>> fromData(std::span<const uint8_t> data, double scale = 1.0);

    // Takes over an ARGB32 image surface (the caller's reference passes to the image;
    // the caller must not draw into it afterwards).
    static ErrorOr<std::shared_ptr<Image>> adoptSurface(cairo_surface_t* surface, double scale = 1.0,
        ImageOrientation orientation = ImageOrientation::Up);
    // Copies pixels of any cairo image surface format into a new ARGB32 image.
    static ErrorOr<std::shared_ptr<Image>> fromSurface(cairo_surface_t* surface, double scale = 1.0,
        ImageOrientation orientation = ImageOrientation::Up);
    // Copies premultiplied BGRA (cairo ARGB32) pixels.
    static ErrorOr<std::shared_ptr<Image>> fromPixels(int pixelWidth, int pixelHeight, const uint8_t* data,
        int stride, double scale = 1.0, ImageOrientation orientation = ImageOrientation::Up);
    // The same pixels with another scale and orientation (nothing is copied).
    static std::shared_ptr<Image> withScaleAndOrientation(const std::shared_ptr<Image>& image, double scale,
        ImageOrientation orientation);
    // An animated image showing the frames for the given delays (seconds, one per
    // frame). The image itself shows the first frame. Null for no frames or a
    // mismatched delay count.
    static std::shared_ptr<Image> animated(std::vector<std::shared_ptr<Image>> frames, std::vector<double> delays);
    // The phone platform's form: every frame shown for duration / count seconds.
    static std::shared_ptr<Image> animated(std::vector<std::shared_ptr<Image>> frames, double duration);

    // Upright size in points: the stored size, width and height swapped for the Left
    // and Right orientations, divided by the scale.
    Size size() const;
    // Upright size in pixels (size() x scale()).
    Size pixelSize() const;
    // The stored bitmap's width and height, before the orientation is applied.
    int pixelWidth() const;
    int pixelHeight() const;
    double scale() const { return m_scale; }
    ImageOrientation orientation() const { return m_orientation; }

    // Animation: the frames (empty for a still image), the delay of each frame and
    // their total (0 for a still image).
    bool isAnimated() const { return !m_frames.empty(); }
    const std::vector<std::shared_ptr<Image>>& images() const { return m_frames; }
    const std::vector<double>& frameDelays() const { return m_delays; }
    double duration() const;

    // Draws the image upright (orientation applied) stretched into rect, in the
    // context's current user space, blending over with the given opacity; edges are
    // not blurred into transparency. Animated images draw their first frame.
    void drawInRect(cairo_t* cr, const Rect& rect, double alpha = 1.0) const;

    // The stored bitmap, read-only: drawing into it breaks every holder of the image.
    cairo_surface_t* cairoSurface() const { return m_surface.get(); }
    const uint8_t* data() const;
    int stride() const;
    // True when every pixel has full alpha (scans the pixels).
    bool isOpaque() const;

    // An Up copy drawn upright at the same scale; this image when it is already Up.
    // Animated images normalise every frame.
    std::shared_ptr<Image> normalized() const;
    // The part of the upright image inside rectInPoints (clipped to the image and
    // widened to whole pixels), as an Up image at the same scale.
    ErrorOr<std::shared_ptr<Image>> cropped(const Rect& rectInPoints) const;
    // An upright copy drawn into sizeInPoints at the given scale (0 keeps this
    // image's scale) with a good-quality filter (cairo's box-filtered downscale).
    ErrorOr<std::shared_ptr<Image>> scaledTo(Size sizeInPoints, double scale = 0) const;

    // Encoding writes the upright pixels and no orientation tag, so the bytes decode
    // to this image's pixelSize(). JPEG quality 0..1 maps onto libjpeg's 1..100 as
    // round(quality x 100) clamped to 1..100; JPEG has no alpha, so transparent
    // pixels come out as their premultiplied colour (over black). Animated images
    // encode their first frame.
    ErrorOr<std::vector<uint8_t>> jpegData(double quality) const;
    ErrorOr<std::vector<uint8_t>> pngData() const;

    using SurfaceHandle = std::shared_ptr<cairo_surface_t>;

private:
    // Only the factories can make the token, so the constructor is public for
    // make_shared alone.
    struct Token {
        explicit Token() = default;
    };

public:
    Image(Token, SurfaceHandle surface, double scale, ImageOrientation orientation);

private:
    SurfaceHandle m_surface;
    double m_scale { 1 };
    ImageOrientation m_orientation { ImageOrientation::Up };
    std::vector<std::shared_ptr<Image>> m_frames;
    std::vector<double> m_delays;
};

} // namespace tov
