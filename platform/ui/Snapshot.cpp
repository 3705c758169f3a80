/*
 * Holds a cairo image surface and reads it back as colours or as a PNG file. create checks the
 * pixel size and hands a working surface to the private constructor, so the other methods can rely
 * on one. Colour reading and PNG writing both flush the surface first, since cairo may still hold
 * back drawing.
 */
#include "platform/ui/Snapshot.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace tov {

ErrorOr<std::unique_ptr<Snapshot>> Snapshot::create(Size size, double scale)
{
    // Rounds up so that a partly covered last pixel is kept: 10.5 points at scale 1.5 make 15.75,
    // hence 16 pixels.
    const int w = static_cast<int>(std::ceil(size.width * scale));
    const int h = static_cast<int>(std::ceil(size.height * scale));
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767)
        return Error::make("TOVUIErrorDomain", 1, "The snapshot size is empty or too large.");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Cairo reports failure through a surface in an error state, not through null.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return Error::make("TOVUIErrorDomain", 2, "Out of memory for the snapshot.");
    }
    // Lets callers draw in points while the surface holds pixels.
    cairo_surface_set_device_scale(surface, scale, scale);
    return std::unique_ptr<Snapshot>(new Snapshot(size, scale, surface));
}

Snapshot::Snapshot(Size size, double scale, cairo_surface_t* surface)
    : m_size(size)
    , m_scale(scale)
    , m_surface(surface)
{
}

Snapshot::~Snapshot()
{
    // Releases the reference taken over from create; copying is deleted, so it is released once.
    cairo_surface_destroy(m_surface);
}

int Snapshot::pixelWidth() const { return cairo_image_surface_get_width(m_surface); }
int Snapshot::pixelHeight() const { return cairo_image_surface_get_height(m_surface); }

Color Snapshot::colorAt(Point point) const
{
    // Floor, not a plain cast: -0.2 must become pixel -1 and read as clear, while a cast would
    // give pixel 0.
    return colorAtPixel(static_cast<int>(std::floor(point.x * m_scale)), static_cast<int>(std::floor(point.y * m_scale)));
}

Color Snapshot::colorAtPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight())
        return Color::clear();
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    uint32_t px;
    // ARGB32 pixels are 32-bit words in native byte order, so the shifts below hold on any
    // machine. The row offset is computed in ptrdiff_t because a large picture exceeds the range
    // of int.
    std::memcpy(&px, data + static_cast<ptrdiff_t>(y) * stride + x * 4, 4);
    const double a = ((px >> 24) & 0xFF) / 255.0;
    if (a == 0)
        return Color::clear();
    // Stored colours are multiplied by alpha. Half-transparent red is kept as alpha 128 and red
    // 128, and dividing gives back a red of 1. Zero alpha has left above, as it cannot be divided
    // by.
    return Color(((px >> 16) & 0xFF) / 255.0 / a, ((px >> 8) & 0xFF) / 255.0 / a, (px & 0xFF) / 255.0 / a, a);
}

ErrorOr<void> Snapshot::writePNG(const std::string& path) const
{
    std::vector<unsigned char> bytes;
    cairo_surface_flush(m_surface);
    // Encodes into memory first, so a failed encoding leaves no file behind.
    const cairo_status_t status = cairo_surface_write_to_png_stream(
        m_surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<std::vector<unsigned char>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    if (status != CAIRO_STATUS_SUCCESS)
        return Error::make("TOVUIErrorDomain", 3, "The snapshot could not be encoded as PNG.");
    // O_EXCL makes the call fail if the path already exists, so the unlinks below can only hit a
    // file created here.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return Error::fromErrno(errno, path);
    size_t written = 0;
    // write may take fewer bytes than asked or be interrupted by a signal; the loop goes on from
    // what was accepted.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Saved first, because close and unlink may overwrite errno.
            const int err = errno;
            ::close(fd);
            ::unlink(path.c_str());
            return Error::fromErrno(err, path);
        }
        written += static_cast<size_t>(n);
    }
    // Some file systems report a failed write only on close, so this also counts as failure.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(path.c_str());
        return Error::fromErrno(err, path);
    }
    return {};
}

} // namespace tov
