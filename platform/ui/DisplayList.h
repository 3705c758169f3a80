#pragma once

// One frame of a layer tree as a flat list of drawing steps in device pixels, back
// to front: shadows, background fills, kept drawings (BackingStore), layers drawn
// directly, borders, and groups (opacity, masks) around the steps they cover; each
// step with its clip (the masksToBounds of its ancestors) and the box of pixels it
// may touch. Comparing the lists of two frames gives the region that changed; a list
// draws only inside a region and skips what opaque steps in front of a step hide.
// LayerCompositor builds it; main thread only. Steps point at layers and stores
// that live at least as long as the frame; a previous frame's list is only compared.

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/PixelRegion.h"

#include <cairo.h>
#include <cstdint>
#include <optional>
#include <vector>

namespace tov {

class BackingStore;
class Layer;

class DisplayList {
public:
    enum class Kind : uint8_t {
        Shadow,
        // A background, filled from the layer's rounded bounds.
        Fill,
        // A kept drawing of the content, placed at whole pixels (or, while a transform
        // changes, under a source matrix).
        Store,
        // Background and content drawn every time (a layer too large to keep).
        Direct,
        Border,
        BeginGroup,
        EndGroup,
    };

    // A layer's rounded bounds that clip its content and sublayers (masksToBounds).
    struct Clip {
        int parent { -1 };
        Layer* layer { nullptr };
        cairo_matrix_t matrix {};
        Rect rect;
        // Device box that holds the clip (within its parents'), a box of whole pixels
        // inside the clip alone, and one inside the clip and all its parents (none when
        // a clip on the way is not a rectangle on the pixel axes).
        PixelRect bounds { 0, 0, 0, 0 };
        std::optional<PixelRect> ownInner;
        std::optional<PixelRect> inner;
        // A rectangle with edges on whole pixels: it clips no pixel in part.
        bool pixelAligned { false };
        uint64_t fingerprint { 0 };
    };

    struct Item {
        Kind kind { Kind::Fill };
        Layer* layer { nullptr };
        // Identifies the step from frame to frame: the layer's serial and the step's slot.
        uint64_t key { 0 };
        int clip { -1 };
        // The enclosing BeginGroup, and for groups the matching step.
        int group { -1 };
        int partner { -1 };
        PixelRect bounds { 0, 0, 0, 0 };
        // Everything the step's pixels depend on besides what other steps draw.
        uint64_t fingerprint { 0 };
        // The layer's space to device pixels.
        cairo_matrix_t matrix {};
        Color color;
        double alpha { 1 };
        BackingStore* store { nullptr };
        int x { 0 };
        int y { 0 };
        std::optional<cairo_matrix_t> sourceMatrix;
        // Device pixels the step covers with opaque colour.
        std::optional<PixelRect> occludes;
        // For a filled or stroked path: pixels inside it that no antialiased edge
        // touches (a clip there cuts no edge).
        PixelRect inside { 0, 0, 0, 0 };
    };

    enum Slot : uint64_t { ShadowSlot = 0,
        GroupSlot = 1,
        BackgroundSlot = 2,
        ContentSlot = 3,
        BorderSlot = 4 };
    static uint64_t keyFor(const Layer& layer, Slot slot);

    void clear();
    int addClip(const Clip& clip);
    const Clip* clip(int index) const { return index < 0 ? nullptr : &m_clips[static_cast<size_t>(index)]; }
    int add(const Item& item);
    Item& item(int index) { return m_items[static_cast<size_t>(index)]; }
    const std::vector<Item>& items() const { return m_items; }
    // Drops the steps from index on (a group that turned out empty).
    void truncate(int index) { m_items.resize(static_cast<size_t>(index)); }

    // The pixels where this frame may differ from the previous one: steps added,
    // removed or changed, and overlapping steps whose order changed.
    PixelRegion damageSince(const DisplayList& previous) const;
    // Draws the steps inside the region; with clearFirst the region's pixels that no
    // opaque step covers are cleared before (a frame buffer drawn over again). The
    // region grows to hold whole the paths whose antialiased edges it would cut
    // (cairo antialiases a clipped edge differently). Returns how many steps drew.
    size_t draw(cairo_t* cr, PixelRegion& region, bool clearFirst) const;

private:
    static bool isPath(Kind kind) { return kind == Kind::Fill || kind == Kind::Border || kind == Kind::Direct; }
    void growAroundEdges(PixelRegion& region) const;
    void drawItem(cairo_t* cr, const Item& item) const;
    void applyClips(cairo_t* cr, int clip, int stopAt) const;
    void endGroup(cairo_t* cr, const Item& begin) const;

    std::vector<Clip> m_clips;
    std::vector<Item> m_items;
};

} // namespace tov
