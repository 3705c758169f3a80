#pragma once

// A rendered picture of a window at a scale (pixels per point), for tests and
// screenshots: colours read at points, PNG writing. Owned by whoever rendered it;
// main thread only.

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <cairo.h>
#include <memory>
#include <string>

namespace tov {

class Snapshot {
public:
    // A transparent picture of the size in points.
    static ErrorOr<std::unique_ptr<Snapshot>> create(Size size, double scale);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    Size size() const { return m_size; }
    double scale() const { return m_scale; }
    int pixelWidth() const;
    int pixelHeight() const;
    cairo_surface_t* surface() const { return m_surface; }

    // The colour of the pixel under a point (un-premultiplied); clear outside.
    Color colorAt(Point point) const;
    Color colorAtPixel(int x, int y) const;
    // Writes a PNG, creating the file (never replacing one); a partial file is removed.
    ErrorOr<void> writePNG(const std::string& path) const;

private:
    Snapshot(Size size, double scale, cairo_surface_t* surface);

    Size m_size;
    double m_scale;
    cairo_surface_t* m_surface;
};

} // namespace tov
