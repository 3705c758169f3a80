#pragma once

// Retained rendering of a layer tree. Each frame walks the tree with presentation
// values into a DisplayList; a layer's background and content are drawn into its
// BackingStore only when they changed (setNeedsDisplay, a change of background,
// corner radius, bounds or masking, a new display generation), and otherwise the
// kept pixels are placed where the layer now is: a move, a scroll, a change of
// opacity or a hidden-then-shown layer draws nothing again. A frame compositor keeps
// a frame buffer and redraws only the region where this frame's list differs from
// the previous one, skipping what opaque steps in front hide; a still screen draws
// nothing. Main thread only; hosts own their compositor.
//
// Placement: a kept drawing moved by a part of a device pixel cannot show the same
// pixels. Exact placement (screenshots) draws it again; nearest placement (frames on
// a display) puts it at the nearest whole pixel while it moves and draws it again
// once it stops (needsAnotherFrame asks the host for that frame). A change of scale
// or rotation is handled the same way, the kept pixels transformed meanwhile. On a
// display, content that changed is drawn within a time budget per frame; a layer
// past it shows its last drawing until the next frame.

#include "platform/graphics/Color.h"
#include "platform/ui/DisplayList.h"
#include "platform/ui/PixelRegion.h"

#include <cairo.h>
#include <cstdint>
#include <optional>
#include <vector>

namespace tov {

class BackingStore;
class Layer;

class LayerCompositor {
public:
    enum class Placement { Exact,
        Nearest };

    explicit LayerCompositor(Placement placement = Placement::Nearest);
    ~LayerCompositor();
    LayerCompositor(const LayerCompositor&) = delete;
    LayerCompositor& operator=(const LayerCompositor&) = delete;

    // Renders a frame into the frame buffer (width x height device pixels; the root
    // layer's superlayer space maps to them by rootToDevice) and returns the region
    // it drew. The root must be laid out already.
    const PixelRegion& renderFrame(Layer& root, const cairo_matrix_t& rootToDevice, int width, int height);
    // ARGB32, premultiplied; transparent where no layer draws. Null before a frame.
    cairo_surface_t* frameBuffer() const { return m_frameBuffer; }
    // A layer was placed at the nearest pixel and waits for a still frame to be drawn
    // exactly.
    bool needsAnotherFrame() const { return m_needsAnotherFrame; }
    // The next frame draws everything (the host lost its picture).
    void invalidate() { m_fullDamage = true; }
    // With nearest placement: how long a frame may spend drawing changed content
    // (6 ms by default); layers past it show their last drawing one frame more.
    void setDisplayBudget(double seconds) { m_displayBudget = seconds; }

    // Draws the tree into any context once, with exact placement, through (and
    // refreshing) the layers' kept drawings. The context's user space is the root
    // layer's superlayer space; a target with a device scale is drawn by the
    // reference renderer instead.
    static void render(cairo_t* cr, Layer& root);

    struct Stats {
        size_t steps { 0 };
        size_t drawnSteps { 0 };
        // Layers whose content was drawn (into its store) for the frame.
        uint64_t displays { 0 };
        int64_t damagedPixels { 0 };
    };
    const Stats& lastFrameStats() const { return m_stats; }

private:
    void build(Layer& root, const cairo_matrix_t& rootToDevice, const PixelRect& frame);
    void walk(Layer& layer, const cairo_matrix_t& parent, int clip, int group);
    void addShadow(Layer& layer, const cairo_matrix_t& matrix, const Rect& bounds, double alpha, int clip, int group);
    // A layer's own drawing this frame: its background, and its content kept (its
    // store brought up to date) or drawn directly.
    struct Content {
        bool background { false };
        Color backgroundColor;
        bool kept { false };
        bool direct { false };
        PixelRect box { 0, 0, 0, 0 };
        DisplayList::Item placement;
        // The clips applied as the kept pixels are placed, the box they and the others
        // leave, and the whole pixels all of them leave whole (for occlusion).
        int placedClip { -1 };
        PixelRect cullBounds { 0, 0, 0, 0 };
        std::optional<PixelRect> occlusionLimit;
    };
    Content refreshContent(Layer& layer, const cairo_matrix_t& matrix, const Rect& bounds, int clip, int group);
    void addContent(Layer& layer, const Content& content, const cairo_matrix_t& matrix, const Rect& bounds, double alpha, int clip,
        int group);
    int addClip(Layer& layer, const cairo_matrix_t& matrix, const Rect& bounds, int parent);
    void addBorder(Layer& layer, const cairo_matrix_t& matrix, const Rect& bounds, int clip, int group);
    // Draws the layer's content into its store, under the clips (and a view's bounds
    // when given), and remembers the fingerprint (the empty one when it drew nothing);
    // false when there was no memory.
    bool display(Layer& layer, BackingStore& store, const cairo_matrix_t& matrix, const PixelRect& box, uint64_t fingerprint,
        uint64_t emptyFingerprint, const std::vector<int>& clips, const Rect* viewBounds);
    // Where a kept drawing goes under the matrix, or false when it must be drawn again.
    bool place(BackingStore& store, const cairo_matrix_t& matrix, DisplayList::Item& item);
    PixelRect clipBounds(int clip) const;
    std::optional<PixelRect> clipInner(int clip) const;
    uint64_t clipFingerprint(int clip) const;
    uint64_t groupKey(int group) const;

    Placement m_placement;
    DisplayList m_list;
    DisplayList m_previous;
    PixelRect m_frame { 0, 0, 0, 0 };
    cairo_surface_t* m_frameBuffer { nullptr };
    PixelRegion m_damage;
    bool m_fullDamage { true };
    bool m_needsAnotherFrame { false };
    // Time spent drawing content in this frame, and how much it may take.
    double m_displaySeconds { 0 };
    double m_displayBudget;
    Stats m_stats;
};

} // namespace tov
