#pragma once

// What one layer drew, kept for the frames that follow: its background and content
// (or its blurred shadow) in an image surface of device pixels, with the matrix it
// was drawn under (layer to device) and a fingerprint of everything else it depends
// on. The compositor draws into it again when those change and otherwise only places
// it: moved by whole device pixels, it shows exactly what a new drawing would.
// BackingStoreCache counts its memory and may take the surface back when the budget
// is short. Main thread only; owned by its layer.

#include "platform/ui/PixelRegion.h"

#include <cairo.h>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tov {

class BackingStore {
public:
    BackingStore();
    // The surface goes back to the cache's pool.
    ~BackingStore();
    BackingStore(const BackingStore&) = delete;
    BackingStore& operator=(const BackingStore&) = delete;

    // The surface, or null: the layer drew nothing, or the cache took it back.
    cairo_surface_t* surface() const { return m_surface; }
    // A transparent surface of the size (a pooled one when there is one), replacing
    // the one held.
    cairo_surface_t* allocate(cairo_format_t format, int width, int height);
    // Keeps a surface made elsewhere (a shadow's mask); the store owns it.
    void adopt(cairo_surface_t* surface);
    // Hands the surface back to the cache's pool and forgets the drawing.
    void release();
    size_t bytes() const;

    // Where the surface sits in device space under the matrix it was drawn with.
    PixelRect rect { 0, 0, 0, 0 };
    cairo_matrix_t matrix {};
    // Everything else the drawing depends on (background, bounds, generation...).
    uint64_t fingerprint { 0 };
    // False until drawn, and after the surface was released.
    bool valid { false };
    // The layer drew something: when false there is no surface, and none is needed.
    bool drewContent { false };
    // The content fades part of itself as it draws (a disabled control): kept pixels
    // of it would not composite as the reference does, so it is drawn each frame.
    bool drawnEachFrame { false };
    // A rectangle of fully opaque pixels (device space, under the drawing matrix).
    std::optional<PixelRect> opaqueRect;
    // Counts drawings, so a frame can tell that the pixels changed.
    uint64_t version { 0 };
    // The frame that last placed it, and where (a store placed at a part of a pixel is
    // drawn again once its layer stops moving).
    uint64_t lastUsedFrame { 0 };
    cairo_matrix_t lastPlacement {};
    bool placedBefore { false };

private:
    cairo_surface_t* m_surface { nullptr };
};

} // namespace tov
