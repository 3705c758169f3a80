#pragma once

// A copy of a layer tree that can be drawn at any media time on any thread: what
// draws layers over video frames while an export runs (layers themselves belong
// to the main thread). Taken on the main thread; afterwards the layers may change
// or go away without touching it. Each layer's drawing (contents image, text,
// background, a view's drawing) is kept as a picture; geometry, opacity, sublayer
// transforms, geometry flipping and media animations ("opacity",
// "transform.rotation.y", "transform.scale") are applied per render. A layer
// turned in 3-D under a perspective sublayer transform is drawn by a per-pixel
// projective warp (bilinear); everything flat goes through cairo.
//
// The root's bounds fill the picture. Its sublayers' origin is the bottom-left
// corner (y up) unless the root is geometry-flipped; pictures stay upright either
// way. One layer may be named the placeholder: its picture is the frame handed to
// each render (the video layer of a composition). Immutable; render() may run on
// several threads at once.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/MediaAnimation.h"
#include "platform/ui/Transform3D.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tov {

class Image;
class Layer;

// Premultiplied BGRA pixels (cairo ARGB32) someone else owns.
struct PixelsView {
    uint8_t* data { nullptr };
    int width { 0 };
    int height { 0 };
    int stride { 0 };
};

class LayerTreeSnapshot {
public:
    // contentScale: pixels per point at which drawn content (text, views) is kept;
    // contents images keep their own pixels.
    static std::shared_ptr<const LayerTreeSnapshot> capture(const Layer& root, const Layer* placeholder = nullptr, double contentScale = 2);

    // Replaces the picture with the tree drawn at the media time (seconds). The
    // placeholder's picture is the frame (stretched over its bounds); the rest of
    // the picture starts transparent black.
    void render(PixelsView picture, double time, const PixelsView& frame) const;

    struct Node {
        Rect bounds;
        Point position;
        Point anchorPoint;
        AffineTransform transform;
        Transform3D sublayerTransform;
        double opacity { 1 };
        bool hidden { false };
        bool masksToBounds { false };
        bool geometryFlipped { false };
        bool isPlaceholder { false };
        // Copies of the layer's, never changed, so renders on any thread may read them.
        std::vector<std::shared_ptr<MediaAnimation>> animations;
        // The layer's drawing over its bounds, upright; null when it draws nothing.
        std::shared_ptr<Image> content;
        // In drawing order (z-position, then sublayer order).
        std::vector<Node> sublayers;

        double valueAt(const std::string& keyPath, double time) const;
        Transform3D transformAt(double time) const;
    };
    const Node& root() const { return m_root; }

private:
    LayerTreeSnapshot() = default;

    Node m_root;
};

} // namespace tov
