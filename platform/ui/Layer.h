#pragma once

// A node of the render tree: geometry (bounds, position, anchor point, transform,
// z-position), opacity, background, corner radius (all or chosen corners), border,
// shadow and an optional mask layer. Every view is backed by one; a view's subviews'
// layers are its layer's sublayers, interleaved with layers added directly.
// Main thread only. A superlayer holds its sublayers; the superlayer link and the
// backing view link are weak (the view clears its link when it goes away).
//
// Each animatable property has a model value (what setters store, at once) and a
// presentation value (the model value, or the value of a running animation at the
// main loop clock's current time). Rendering reads presentation values.
//
// A layer keeps what it drew (background and content) in a backing store, drawn
// again only when the content is marked (setNeedsDisplay) or something it draws
// changes: background, corner radius, bounds, masking, the display generation.
// Moving, scrolling, transforming, fading or hiding it only places the kept drawing
// (see LayerCompositor).

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/MediaAnimation.h"
#include "platform/ui/PropertyAnimation.h"
#include "platform/ui/Transform3D.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {

class BackingStore;
class GraphicsContext;
class Image;
class View;

class Layer : public std::enable_shared_from_this<Layer> {
public:
    static std::shared_ptr<Layer> create();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    virtual std::string className() const { return "Layer"; }

    // Geometry (model values).
    Rect bounds() const { return m_bounds; }
    void setBounds(const Rect& bounds);
    Point position() const { return m_position; }
    void setPosition(Point position);
    Point anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(Point anchor);
    const AffineTransform& transform() const { return m_transform; }
    void setTransform(const AffineTransform& transform);
    // Derived from bounds, position, anchor point and transform (the bounding box when
    // the transform is not the identity). Setting it keeps the transform.
    Rect frame() const;
    void setFrame(const Rect& frame);
    // Siblings render in ascending z-position, ties in sublayer order.
    double zPosition() const { return m_zPosition; }
    void setZPosition(double z);

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks);
    const Color& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const Color& color);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    // RectCorner bits; all four by default.
    uint32_t maskedCorners() const { return m_maskedCorners; }
    void setMaskedCorners(uint32_t corners);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    const Color& borderColor() const { return m_borderColor; }
    void setBorderColor(const Color& color);

    // Shadow: drawn under the layer from shadowPath, or from the rounded bounds.
    const Color& shadowColor() const { return m_shadowColor; }
    void setShadowColor(const Color& color);
    double shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(double opacity);
    Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Size offset);
    double shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(double radius);
    const std::optional<BezierPath>& shadowPath() const { return m_shadowPath; }
    void setShadowPath(std::optional<BezierPath> path);

    // The mask's alpha (in this layer's coordinates) masks this layer and its sublayers.
    const std::shared_ptr<Layer>& mask() const { return m_mask; }
    void setMask(std::shared_ptr<Layer> mask);

    // An image drawn stretched over the bounds, under what the view draws.
    const std::shared_ptr<Image>& contents() const { return m_contents; }
    void setContents(std::shared_ptr<Image> image);
    // Applied to the sublayers about this layer's anchor point; its perspective entry
    // (m34) gives their 3-D turns depth. Honoured where layers are drawn over video
    // (LayerTreeSnapshot); on screen its affine part is not used either.
    const Transform3D& sublayerTransform() const { return m_sublayerTransform; }
    void setSublayerTransform(const Transform3D& transform);
    // The sublayers' y axis runs the other way (origin at the far edge of the bounds);
    // contents stay upright. Honoured by LayerTreeSnapshot.
    bool isGeometryFlipped() const { return m_geometryFlipped; }
    void setGeometryFlipped(bool flipped);
    // Smooth edges when the layer is turned; edges are always antialiased here, the
    // flag is kept for callers that read it.
    bool allowsEdgeAntialiasing() const { return m_allowsEdgeAntialiasing; }
    void setAllowsEdgeAntialiasing(bool allows) { m_allowsEdgeAntialiasing = allows; }

    // Animations on a media timeline (see MediaAnimation); several may act on one key
    // path, the last added wins. They follow mediaTime(); without one the model shows.
    void addMediaAnimation(const std::shared_ptr<MediaAnimation>& animation);
    void removeAllMediaAnimations();
    const std::vector<std::shared_ptr<MediaAnimation>>& mediaAnimations() const { return m_mediaAnimations; }
    // The media time this layer's tree follows: a synchronized layer's item time,
    // passed down to its sublayers; none elsewhere.
    virtual std::optional<double> mediaTime() const;
    // A key path's value at a media time (model value outside its animations); drops
    // animations removed on completion once the time reaches their end.
    double mediaValueAt(const std::string& keyPath, double time) const;
    // The transform at a media time: "transform.scale" and "transform.rotation.y"
    // about the anchor point, then the model transform.
    Transform3D mediaTransformAt(double time) const;

    // Tree.
    std::shared_ptr<Layer> superlayer() const { return m_superlayer.lock(); }
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return m_sublayers; }
    void addSublayer(const std::shared_ptr<Layer>& layer);
    void insertSublayer(const std::shared_ptr<Layer>& layer, size_t index);
    void insertSublayerBelow(const std::shared_ptr<Layer>& layer, const Layer* sibling);
    void insertSublayerAbove(const std::shared_ptr<Layer>& layer, const Layer* sibling);
    void removeFromSuperlayer();

    // The view this layer backs, if any (cleared by the view's destructor).
    View* view() const { return m_view; }
    void setView(View* view) { m_view = view; }

    // Draws the layer's own content in its bounds' coordinates, after the background
    // and before the sublayers. The default asks the backing view to draw.
    virtual void drawInContext(GraphicsContext& context);
    // Marks the content as changed: it is drawn again before the layer next shows.
    void setNeedsDisplay();
    bool needsDisplay() const { return m_needsDisplay; }
    // Where drawInContext may draw, in this layer's coordinates: the bounds (a view's
    // drawing is clipped to them), or more for layers that draw outside them.
    virtual Rect contentExtents() const { return presentationBounds(); }
    // A fingerprint of state the content is drawn from that does not mark the layer
    // when it changes (a shape layer's animated stroke ends; for a view, what its
    // drawingFingerprint says). The compositor draws the content again when it moves.
    virtual uint64_t contentFingerprint() const;
    // How often this layer's content was drawn into its backing store, and all
    // layers' (for tests and benchmarks).
    uint64_t displayCount() const { return m_displayCount; }
    static uint64_t totalDisplayCount();
    // Every layer draws its content again (for changes that content reads while it is
    // drawn, such as the screen's light or dark style).
    static void setNeedsDisplayEverywhere();
    static uint64_t displayGeneration();
    // Identifies the layer for the life of the process (addresses are reused).
    uint64_t serial() const { return m_serial; }

    // Point conversions with the model geometry: from this layer's bounds
    // coordinates to its superlayer's, and back.
    Point convertToSuperlayer(Point p) const;
    Point convertFromSuperlayer(Point p) const;

    // Animations: one per property; adding one replaces (and stops) the previous.
    void addAnimation(const std::shared_ptr<PropertyAnimation>& animation);
    void removeAnimation(AnimatableProperty property);
    void removeAllAnimations();
    std::shared_ptr<PropertyAnimation> animation(AnimatableProperty property) const;
    bool hasAnimations() const { return !m_animations.empty(); }

    virtual AnimatableValue modelValue(AnimatableProperty property) const;
    AnimatableValue presentationValue(AnimatableProperty property) const;
    double presentationDouble(AnimatableProperty property) const;
    Rect presentationBounds() const;
    Point presentationPosition() const;
    AffineTransform presentationTransform() const;
    double presentationOpacity() const;
    Rect presentationFrame() const;

    // Bumped by every change that alters what a render shows; hosts compare it to
    // know when to draw again.
    static uint64_t changeCount();
    // Animations in flight on any layer (a host keeps drawing while this is above 0).
    static int activeAnimationCount();

protected:
    Layer();
    // Setters of animatable properties call this before storing the new value, so
    // that a change inside an animation block becomes an animation.
    void willChange(AnimatableProperty property, const AnimatableValue& newValue);
    static void noteChange();

private:
    friend class LayerCompositor;
    void stopAnimation(AnimatableProperty property, bool finished);
    // The compositor drew the content.
    void didDisplay();

    Rect m_bounds;
    Point m_position;
    Point m_anchorPoint { 0.5, 0.5 };
    AffineTransform m_transform;
    double m_zPosition { 0 };
    double m_opacity { 1 };
    bool m_hidden { false };
    bool m_masksToBounds { false };
    Color m_backgroundColor;
    double m_cornerRadius { 0 };
    uint32_t m_maskedCorners { RectCornerAll };
    double m_borderWidth { 0 };
    Color m_borderColor { 0, 0, 0, 1 };
    Color m_shadowColor { 0, 0, 0, 1 };
    double m_shadowOpacity { 0 };
    Size m_shadowOffset { 0, -3 };
    double m_shadowRadius { 3 };
    std::optional<BezierPath> m_shadowPath;
    uint64_t m_shadowPathVersion { 0 };
    std::shared_ptr<Layer> m_mask;
    std::shared_ptr<Image> m_contents;
    Transform3D m_sublayerTransform;
    bool m_geometryFlipped { false };
    bool m_allowsEdgeAntialiasing { false };
    // Mutable: reading at a time past an animation's end may drop it.
    mutable std::vector<std::shared_ptr<MediaAnimation>> m_mediaAnimations;

    // Rendering (see LayerCompositor).
    uint64_t m_serial;
    bool m_needsDisplay { true };
    uint64_t m_contentVersion { 0 };
    uint64_t m_displayCount { 0 };
    std::unique_ptr<BackingStore> m_contentStore;
    std::unique_ptr<BackingStore> m_shadowStore;

    std::weak_ptr<Layer> m_superlayer;
    std::vector<std::shared_ptr<Layer>> m_sublayers;
    View* m_view { nullptr };

    struct RunningAnimation {
        std::shared_ptr<PropertyAnimation> animation;
        uint64_t timer { 0 };
    };
    std::map<AnimatableProperty, RunningAnimation> m_animations;
};

} // namespace tov
